#pragma once
#include "TestDatabases.h"
#include <QProcess>
#include <QStringList>

// Students stored out of number order, and the text of a printed PDF read back with pdftotext.
class CardprintTest : public DbTest {
protected:
    // Seven students: more than one page of cards.
    static inline const std::vector<std::pair<QString, QString>> kStudents = {
        {"0000000250", "上田健"},   {"0000000100", "青木一郎"}, {"2024000123", "江藤さくら"},
        {"0000000200", "井上花子"}, {"0000000120", "石田陽"},   {"0000000300", "小川実"},
        {"0000000110", "太田進"}};

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const auto& [gno, name] : kStudents)
            sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)", {gno, name});
    }

    QString pdfPath() const { return folder.path() + QStringLiteral("/cards.pdf"); }

    // The PDF's text in reading order; a failure of the tool fails the test.
    static QString pdfText(const QString& path)
    {
        QProcess tool;
        tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed (poppler-utils installed?): "
                          << tool.readAllStandardError().toStdString();
            return {};
        }
        return QString::fromUtf8(tool.readAllStandardOutput());
    }

    // Each card's number and name as the PDF shows them, in order: the lines that follow "学籍番号 氏名".
    static QStringList cardsInText(const QString& text)
    {
        QStringList cards;
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].simplified() == QStringLiteral("学籍番号 氏名")) {
                // The next line with text holds the number and the name.
                for (qsizetype j = i + 1; j < lines.size(); ++j) {
                    if (!lines[j].trimmed().isEmpty()) {
                        cards << lines[j].simplified();
                        break;
                    }
                }
            }
        }
        return cards;
    }
};
