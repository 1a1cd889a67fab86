/*
 * Seeds a new master database with its starting rows: the term settings for the current school
 * year, the reader line format, three question sets, the standard output pattern and six period
 * times. Each writer first checks with a SELECT whether its row is already there and then writes
 * nothing, so a second run leaves existing data as it was. writeInstallationData runs the five
 * writers inside one transaction and commits only after all of them have run.
 */
#include "Schema.h"

#include "platform/Database.h"
#include "platform/Values.h"

#include <QDate>

namespace common::schema {

namespace {

bool hasRow(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {})
{
    // The callers' queries select the constant 1, so only whether scalarSql gives back a valid
    // value matters, not the value itself.
    return platform::scalarSql(db, sql, values).isValid();
}

// INSERT INTO table (a, b, …) VALUES (?, ?, …) with every value bound.
void insertRow(const QSqlDatabase& db, const QString& table, const QStringList& columns,
               const QVariantList& values)
{
    // Only the names are put into the text, through sqlName; the values are bound to the marks, so
    // columns and values must match in number and order.
    QStringList names;
    QStringList marks;
    for (const QString& column : columns) {
        names << sqlName(column);
        marks << QStringLiteral("?");
    }
    platform::runSql(db,
                     QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(sqlName(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values);
}

// The school year runs from April 1 to March 31; a day in January to March belongs to the year that
// began the April before.
void writeSettingsRow(const QSqlDatabase& master)
{
    if (hasRow(master, QStringLiteral("SELECT 1 FROM 期")))
        return;
    const QDate today = platform::Clock::today();
    // In February of year Y, month 2 is below 4, so startYear is Y−1 and the term runs from
    // Y−1/04/01 to Y/03/31.
    const int startYear = today.month() >= 4 ? today.year() : today.year() - 1;
    const QString termStart = QDate(startYear, 4, 1).toString(QStringLiteral("yyyy/MM/dd"));
    const QString termEnd = QDate(startYear + 1, 3, 31).toString(QStringLiteral("yyyy/MM/dd"));
    // The twelve values match the twelve columns by position: risyu is the one number, and h1..h3
    // get the three headings.
    insertRow(master, QStringLiteral("期"),
              {"ksymd", "keymd", "ip", "idpass", "Dir", "File", "risyu", "yobin", "absentwatchhi", "h1", "h2",
               "h3"},
              {termStart, termEnd, QString(""), QString(""), QString(""), QString(""), 0, QString(""),
               QString(""), QStringLiteral("学籍番号"), QStringLiteral("氏名"), QStringLiteral("備考")});
}

// Reader lines: time stamp, card number, subject (may be empty), tag UID.
void writeReaderFormat(const QSqlDatabase& master)
{
    if (hasRow(master, QStringLiteral("SELECT 1 FROM データフォーマット")))
        return;
    // The values are field numbers of a reader line, so ymd is field 1, gno 2, kamoku 3 and uid 4.
    insertRow(master, QStringLiteral("データフォーマット"), {"ymd", "gno", "kamoku", "uid"}, {1, 2, 3, 4});
}

struct QuestionSet {
    int number;
    QStringList questions;
};

// Every question is answered on the scale 非常良い … 悪い, so each names something that can be good or bad.
void writeQuestionSets(const QSqlDatabase& master)
{
    const std::vector<QuestionSet> sets = {
        {1,
         {QStringLiteral("出席状況"), QStringLiteral("授業態度"), QStringLiteral("生活リズム（睡眠・食事）"),
          QStringLiteral("友人関係"), QStringLiteral("心身の健康状態")}},
        {2,
         {QStringLiteral("授業の理解度"), QStringLiteral("課題・提出物の状況"), QStringLiteral("家庭学習の習慣"),
          QStringLiteral("試験への準備"), QStringLiteral("学習意欲")}},
        {3,
         {QStringLiteral("進路への関心"), QStringLiteral("目標の明確さ"),
          QStringLiteral("資格・検定への取り組み"), QStringLiteral("学校行事への参加"),
          QStringLiteral("家庭との連絡状況")}},
    };
    for (const QuestionSet& set : sets) {
        // Each set is looked up by its own number, so a missing set is added even when the others
        // are there.
        if (hasRow(master, QStringLiteral("SELECT 1 FROM 分析質問ファイル WHERE sm_kbn = ?"), {set.number}))
            continue;
        // The set number and then its questions fill sm_kbn and sm_1..sm_5, so each set must hold
        // exactly five questions.
        QVariantList values{set.number};
        for (const QString& question : set.questions)
            values << question;
        insertRow(master, QStringLiteral("分析質問ファイル"), {"sm_kbn", "sm_1", "sm_2", "sm_3", "sm_4", "sm_5"},
                  values);
    }
}

void writeStandardPattern(const QSqlDatabase& master)
{
    // Only pattern 1 is looked for; other patterns in the table do not stop the standard one from
    // being added.
    if (hasRow(master, QStringLiteral("SELECT 1 FROM 外部出力パターン WHERE pt_no = ?"), {1}))
        return;
    insertRow(master, QStringLiteral("外部出力パターン"),
              {"pt_no", "pt_name", "pt_0", "pt_1", "pt_2", "pt_3", "pt_4", "pt_h1", "pt_h2", "pt_h3"},
              {1, QStringLiteral("標準"), QStringLiteral("欠席"), QStringLiteral("出席"), QStringLiteral("遅刻"),
               QStringLiteral("早退"), QStringLiteral("遅早"), QStringLiteral("学籍番号"), QStringLiteral("氏名"),
               QStringLiteral("備考")});
}

// Six 50-minute periods with ten-minute breaks and a lunch break after the fourth.
void writePeriodTimes(const QSqlDatabase& master)
{
    if (hasRow(master, QStringLiteral("SELECT 1 FROM Periodlist")))
        return;
    const QStringList starts = {"08:50:00", "09:50:00", "10:50:00", "11:50:00", "13:30:00", "14:30:00"};
    const QStringList ends = {"09:40:00", "10:40:00", "11:40:00", "12:40:00", "14:20:00", "15:20:00"};
    QStringList columns;
    QVariantList values;
    // The columns come in pairs FHM1, THM1, FHM2, THM2 and so on, twelve in all, with each
    // period's start and end.
    for (int i = 0; i < starts.size(); ++i) {
        columns << QStringLiteral("FHM%1").arg(i + 1) << QStringLiteral("THM%1").arg(i + 1);
        values << starts.at(i) << ends.at(i);
    }
    insertRow(master, QStringLiteral("Periodlist"), columns, values);
}

} // namespace

void writeInstallationData(const QSqlDatabase& master)
{
    platform::SqlTransaction transaction(master);
    writeSettingsRow(master);
    writeReaderFormat(master);
    writeQuestionSets(master);
    writeStandardPattern(master);
    writePeriodTimes(master);
    transaction.commit();
}

} // namespace common::schema
