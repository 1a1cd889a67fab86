/*
 * Generates a synthetic school that comes out the same on every run and engine, and writes it
 * where the application reads it. buildSchool fixes the students, teachers, subjects,
 * registrations and weekly timetable. School::attendance derives each student's touches and
 * judgement for a lesson from hashes alone, so the history, windows, tallies and the day's reader
 * files agree without storing any attendance. readerFiles turns the school's day into one file per
 * room, and writeSchool fills the master and attendance databases as if every lesson up to
 * yesterday had been authenticated.
 */
#include "School.h"

#include "RowWriter.h"
#include "common/Judgement.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/Values.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <tuple>

namespace bench {

namespace {

using common::stats::DayCells;
using common::stats::kMaxLessonsPerSubject;
using common::stats::kStatusWindowDays;

// Student counts divide into cohorts of this size and into rooms of kStudentsPerRoom;
// kCohortsPerRoom is the quotient of the two.
constexpr int kStudentsPerCohort = 100;
constexpr int kCohortsPerRoom = kStudentsPerRoom / kStudentsPerCohort;
constexpr int kSubjectsPerCohort = 10;
constexpr int kSubjectsPerTeacher = 2;
// Sets termEnd, the subjects' planned meetings and the upper bound on weeks of history.
constexpr int kTermWeeks = 35;
// The shortest history that fills the 31-day windows before the day.
constexpr int kLeastWeeksOfHistory = 5;
// A slot s falls on weekday s / kPeriodsPerDay and in period s % kPeriodsPerDay + 1.
constexpr int kSlotsPerWeek = 5 * common::kPeriodsPerDay;

// Rates of the readers' day, per student and lesson.
constexpr double kAbsent = 0.02;
constexpr double kLate = 0.07;
constexpr double kNoExitTouch = 0.02;
constexpr double kLeavesEarly = 0.05;
constexpr double kTouchesTwice = 0.03;
// The drop and elective rates are drawn once per student for the whole term, not once per lesson.
constexpr double kDropsASubject = 0.03;
constexpr double kTakesAnElective = 0.05;

// splitmix64: the same school on every run and every engine.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Folds up to four inputs together, mixing after each; the default zeros make hashOf(i, 11) a
// two-input hash. Equal inputs always give equal values, which is what keeps the school
// reproducible.
quint64 hashOf(quint64 a, quint64 b = 0, quint64 c = 0, quint64 d = 0)
{
    return mix(mix(mix(mix(a) ^ b) ^ c) ^ d);
}

// Scales the hash's top 53 bits by 2^-53, giving a double in [0, 1).
double unit(quint64 a, quint64 b, quint64 c, quint64 d) { return (hashOf(a, b, c, d) >> 11) * 0x1.0p-53; }

// Produces sixteen upper-case hex digits, zero-padded; these serve as card UIDs.
QString hex16(quint64 value) { return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper(); }

// The UID as the student master keeps it: per byte from last to first, two hex digits and a blank.
QString masterUid(const QString& readerUid)
{
    // "0A1B2C" becomes "2C 1B 0A ", trailing blank included.
    QString text;
    for (int i = readerUid.size() - 2; i >= 0; i -= 2)
        text += readerUid.mid(i, 2) + u' ';
    return text;
}

// Each kana list follows its name list entry for entry, and one index picks from both, so each
// pair must keep the same order and length.
const QStringList kFamilyNames = {"佐藤", "鈴木", "高橋", "田中", "伊藤", "渡辺", "山本", "中村", "小林", "加藤",
                                  "吉田", "山田", "佐々木", "山口", "松本", "井上", "木村", "林",   "斎藤", "清水",
                                  "山崎", "森",   "池田", "橋本"};
const QStringList kFamilyKana = {"サトウ", "スズキ", "タカハシ", "タナカ",   "イトウ",   "ワタナベ", "ヤマモト", "ナカムラ",
                                 "コバヤシ", "カトウ", "ヨシダ",   "ヤマダ",   "ササキ",   "ヤマグチ", "マツモト", "イノウエ",
                                 "キムラ", "ハヤシ", "サイトウ", "シミズ",   "ヤマザキ", "モリ",     "イケダ",   "ハシモト"};
const QStringList kGivenNames = {"翔太", "陽菜", "蓮",   "結衣", "大翔", "美咲", "悠真", "葵",   "湊",   "凛",
                                 "陸",   "さくら", "颯太", "芽依", "樹",   "楓",   "蒼",   "心春", "大和", "美月"};
const QStringList kGivenKana = {"ショウタ", "ヒナ", "レン",   "ユイ",   "ヒロト", "ミサキ", "ユウマ", "アオイ", "ミナト", "リン",
                                "リク",     "サクラ", "ソウタ", "メイ", "イツキ", "カエデ", "アオ",   "コハル", "ヤマト", "ミヅキ"};
// Names repeat from cohort to cohort, so buildSchool rotates the list by cohort and appends the
// cohort's number.
const QStringList kSubjectNames = {"国語総合", "数学Ⅰ",   "数学Ａ",   "物理基礎", "化学基礎", "生物基礎",
                                   "世界史Ａ", "日本史Ｂ", "現代社会", "英語表現Ⅰ", "コミュニケーション英語Ⅰ",
                                   "保健体育"};

// ("S", 3) gives S1, S2, S3.
QStringList numberedColumns(const QString& prefix, int count)
{
    QStringList columns;
    for (int i = 1; i <= count; ++i)
        columns << prefix + QString::number(i);
    return columns;
}

// A missing value becomes a NULL of the number kind.
QVariant cellOrNull(const std::optional<int>& value) { return value ? QVariant(*value) : nullNumber(); }

} // namespace

// Returns nothing outside the term or at weekends. Weekday 0 is Monday, since dayOfWeek counts
// Monday as 1. The lessons keep the timetable's order of weekday, period and room.
std::vector<WeeklyLesson> School::lessonsOn(const QDate& date) const
{
    std::vector<WeeklyLesson> lessons;
    if (date < termStart || date > termEnd || date.dayOfWeek() > 5)
        return lessons;
    const int weekday = date.dayOfWeek() - 1;
    for (const WeeklyLesson& lesson : weekly)
        if (lesson.weekday == weekday)
            lessons.push_back(lesson);
    return lessons;
}

Attendance School::attendance(int student, const QDate& date, int period) const
{
    // Every draw hashes the student, the day's offset from termStart, the period and a salt. The
    // same lesson therefore always gives the same attendance, while the draws for lateness, a
    // second touch and the exit stay independent.
    const quint64 dayNo = static_cast<quint64>(termStart.daysTo(date));
    const auto u = [&](int salt) { return unit(static_cast<quint64>(student), dayNo, static_cast<quint64>(period), salt); };
    Attendance a;
    if (u(1) < kAbsent) {
        a.absent = true;
        a.judgement = 0;
        return a;
    }
    const QTime start = periods.start[period];
    const QTime end = periods.end[period];
    // On time: up to seven minutes before the start, which is still after the previous period's end.
    const bool late = u(2) < kLate;
    // Late arrivals touch 60 to 899 seconds after the start; on-time ones 30 to 419 seconds before
    // it.
    a.in = late ? start.addSecs(60 + static_cast<int>(u(3) * 840)) : start.addSecs(-(30 + static_cast<int>(u(3) * 390)));
    // A second entry touch lands 5 to 29 seconds after the first.
    if (u(4) < kTouchesTwice)
        a.secondIn = a.in.addSecs(5 + static_cast<int>(u(5) * 25));
    // A draw below 0.02 gives no exit touch, and one below 0.07 leaves 900 to 2399 seconds after
    // the start. Any other draw touches out up to 179 seconds before the end.
    const double exit = u(6);
    if (exit < kNoExitTouch)
        a.out = QTime();
    else if (exit < kNoExitTouch + kLeavesEarly)
        a.out = start.addSecs(900 + static_cast<int>(u(7) * 1500));
    else
        a.out = end.addSecs(-static_cast<int>(u(7) * 180));
    // Any exit touch makes the lesson a left-early one for the suite.
    a.judgement = late ? (a.out.isValid() ? 4 : 2) : (a.out.isValid() ? 3 : 1);
    // The judgement is 1 for on time without an exit, 3 for on time with one, 2 for late without
    // an exit and 4 for late with one; 0 means absent.
    return a;
}

// Rejects sizes that are not a positive multiple of kStudentsPerRoom. Unless the whole term is
// history, it also rejects histories shorter than kLeastWeeksOfHistory or reaching the term's last
// week.
School buildSchool(const common::PeriodTimes& periods, History history, const SchoolSize& size)
{
    const bool wholeTerm = history == History::WholeTerm;
    if (size.students <= 0 || size.students % kStudentsPerRoom != 0)
        throw platform::Failure(QStringLiteral("a school of %1 students: the benchmark's school has a positive multiple of %2")
                                    .arg(size.students).arg(kStudentsPerRoom));
    if (!wholeTerm && (size.weeksOfHistory < kLeastWeeksOfHistory || size.weeksOfHistory >= kTermWeeks))
        throw platform::Failure(QStringLiteral("%1 weeks of history: the benchmark's school has %2 to %3")
                                    .arg(size.weeksOfHistory).arg(kLeastWeeksOfHistory).arg(kTermWeeks - 1));
    School school;
    school.history = history;
    school.periods = periods;
    school.cohorts = size.students / kStudentsPerCohort;
    school.rooms = school.cohorts / kCohortsPerRoom;
    school.termStart = QDate(2025, 4, 7); // a Monday
    // 35 weeks from a Monday: termEnd is the 245th day of the term, a Sunday.
    school.termEnd = school.termStart.addDays(kTermWeeks * 7 - 1);
    // With 5 weeks of history the day falls 37 days after termStart, the Wednesday of week 6. A
    // whole-term school's day is the day after termEnd, for which lessonsOn returns no lessons.
    school.weeksOfHistory = wholeTerm ? kTermWeeks : size.weeksOfHistory;
    // The Wednesday of the week after the history (of week 18 by default).
    school.day = wholeTerm ? school.termEnd.addDays(1) : school.termStart.addDays(size.weeksOfHistory * 7 + 2);
    // With the whole term as history each subject meets once a week, ten lessons per cohort.
    // Otherwise subjects 0-4 meet twice, fifteen lessons per cohort.
    const int lessonsPerCohort = wholeTerm ? kSubjectsPerCohort : 15;
    const int cohorts = school.cohorts;

    for (int i = 0; i < cohorts * kStudentsPerCohort; ++i) {
        Student s;
        s.cohort = i / kStudentsPerCohort;
        // Student numbers run from 2400001 in index order, and every four cohorts make one grade.
        s.number = QString::number(2400001 + i);
        // Family and given names use separate salts of the same index, so names repeat across a
        // large school.
        const int family = static_cast<int>(hashOf(i, 11) % kFamilyNames.size());
        const int given = static_cast<int>(hashOf(i, 12) % kGivenNames.size());
        s.name = kFamilyNames[family] + QStringLiteral("　") + kGivenNames[given];
        s.kana = kFamilyKana[family] + QStringLiteral(" ") + kGivenKana[given];
        s.grade = QString::number(s.cohort / 4 + 1);
        s.uid = hex16(hashOf(i, 13));
        school.students.push_back(s);
    }
    const int teachers = cohorts * kSubjectsPerCohort / kSubjectsPerTeacher;
    for (int t = 0; t < teachers; ++t) {
        // A teacher's card is 99999 followed by a three-digit number, e.g. 99999001 for the first
        // teacher.
        school.teachers.push_back({QStringLiteral("99999%1").arg(t + 1, 3, 10, QLatin1Char('0')),
                                   QStringLiteral("教員　") + kFamilyNames[t % kFamilyNames.size()]});
    }
    for (int s = 0; s < cohorts * kSubjectsPerCohort; ++s) {
        Subject subject;
        const int cohort = s / kSubjectsPerCohort;
        const int j = s % kSubjectsPerCohort;
        subject.code = QString::number(1001 + s);
        // Cohort 0's subject 1 and cohort 1's subject 0 share a base name and differ only in the
        // cohort suffix.
        subject.name = kSubjectNames[(j + cohort) % kSubjectNames.size()] + QStringLiteral("（%1）").arg(cohort + 1);
        subject.meetingsPerWeek = j < 5 && !wholeTerm ? 2 : 1;
        subject.teacher = s / kSubjectsPerTeacher; // two subjects of one cohort: never two lessons at once
        school.subjects.push_back(subject);
    }

    // Registrations: the cohort's ten subjects; a few drop one, a few take an elective of a cohort whose
    // lessons fall in the other half of the week's slots, so no student has two lessons at once.
    school.registered.assign(school.subjects.size(), {});
    for (int i = 0; i < static_cast<int>(school.students.size()); ++i) {
        const int cohort = school.students[i].cohort;
        // dropped is the index of the one subject this student leaves out, or -1 for none.
        const int dropped = unit(i, 21, 0, 0) < kDropsASubject ? static_cast<int>(hashOf(i, 22) % kSubjectsPerCohort) : -1;
        for (int j = 0; j < kSubjectsPerCohort; ++j)
            if (j != dropped)
                school.registered[cohort * kSubjectsPerCohort + j].push_back(i);
        if (unit(i, 23, 0, 0) < kTakesAnElective) {
            // The elective comes from the next cohort, wrapping from the last cohort to the first.
            const int other = (cohort + 1) % cohorts;
            school.registered[other * kSubjectsPerCohort + static_cast<int>(hashOf(i, 24) % kSubjectsPerCohort)]
                .push_back(i);
        }
    }
    // Each subject's list runs in student index order, and the history and tally rows follow that
    // order.
    for (auto& list : school.registered)
        std::sort(list.begin(), list.end());

    // The week: thirty slots; a cohort has its fifteen lessons in every other slot, so half the cohorts
    // (one per room) share a slot. Subjects 0-4 of a cohort meet twice, ten slots apart: on different days.
    for (int cohort = 0; cohort < cohorts; ++cohort) {
        std::vector<int> cohortSlots;
        for (int s = 0; s < kSlotsPerWeek; ++s)
            if (s % 2 == cohort % 2)
                cohortSlots.push_back(s);
        for (int k = 0; k < lessonsPerCohort; ++k) {
            // Each cohort starts three positions further along its slots: cohort 0's first lesson
            // takes index 0, cohort 2's takes index 6.
            const int slot = cohortSlots[(k + 3 * cohort) % 15];
            // The period is 1-based, and the room is the cohort divided by kCohortsPerRoom.
            school.weekly.push_back({slot / common::kPeriodsPerDay, slot % common::kPeriodsPerDay + 1,
                                     cohort * kSubjectsPerCohort + k % kSubjectsPerCohort, cohort / kCohortsPerRoom});
        }
    }
    // lessonsOn keeps this order. readerFiles relies on it for the day's first and last lesson,
    // and writeMaster for room 0's subject in each period.
    std::sort(school.weekly.begin(), school.weekly.end(), [](const WeeklyLesson& a, const WeeklyLesson& b) {
        return std::tie(a.weekday, a.period, a.room) < std::tie(b.weekday, b.period, b.room);
    });
    // These cards are not in the student master; readerFiles gives them touches on the day.
    school.spareCards = {QStringLiteral("8800001"), QStringLiteral("8800002")};
    return school;
}

// ---- Reader files ----------------------------------------------------------------------------------

std::vector<QStringList> readerFiles(const School& school)
{
    // One reader touch before it becomes a line in a room's file.
    struct Touch {
        QTime time;
        QString card;
        QString subject;
        QString uid;
    };
    // One touch list per room, indexed by the lesson's room.
    std::vector<std::vector<Touch>> touches(school.rooms);
    const std::vector<WeeklyLesson> lessons = school.lessonsOn(school.day);
    for (const WeeklyLesson& lesson : lessons) {
        const Subject& subject = school.subjects[lesson.subject];
        auto& room = touches[lesson.room];
        const Teacher& teacher = school.teachers[subject.teacher];
        const QTime start = school.periods.start[lesson.period];
        // The teacher touches in 120 to 399 seconds before the start with hex16(hashOf(teacher,
        // 32)), the same UID writeMaster stores for that teacher.
        room.push_back({start.addSecs(-(120 + static_cast<int>(unit(lesson.subject, 31, lesson.period, 0) * 280))),
                        teacher.card, subject.code, hex16(hashOf(subject.teacher, 32))});
        // Absent students leave no touch. The others add an entry, possibly a second entry, and an
        // exit when attendance has one.
        for (int student : school.registered[lesson.subject]) {
            const Attendance a = school.attendance(student, school.day, lesson.period);
            if (a.absent)
                continue;
            const Student& s = school.students[student];
            room.push_back({a.in, s.number, subject.code, s.uid});
            if (a.secondIn.isValid())
                room.push_back({a.secondIn, s.number, subject.code, s.uid});
            if (a.out.isValid())
                room.push_back({a.out, s.number, subject.code, s.uid});
        }
    }
    // Two students on spare cards the student master does not know yet.
    if (!lessons.empty()) {
        // front and back are the day's first and last lessons by weekday, period and room. The
        // second spare card touches both in and out of the last one.
        const WeeklyLesson& first = lessons.front();
        const WeeklyLesson& later = lessons.back();
        touches[first.room].push_back({school.periods.start[first.period].addSecs(-200), school.spareCards[0],
                                       school.subjects[first.subject].code, hex16(hashOf(41))});
        touches[later.room].push_back({school.periods.start[later.period].addSecs(-150), school.spareCards[1],
                                       school.subjects[later.subject].code, hex16(hashOf(42))});
        touches[later.room].push_back({school.periods.end[later.period].addSecs(-60), school.spareCards[1],
                                       school.subjects[later.subject].code, hex16(hashOf(42))});
    }
    // Each line is the date and time as yyyyMMddHHmmss, then the card, the subject code and the
    // UID, separated by commas.
    const QString datePart = school.day.toString(QStringLiteral("yyyyMMdd"));
    // A day without lessons gives one empty file per room.
    std::vector<QStringList> files(school.rooms);
    for (int room = 0; room < school.rooms; ++room) {
        // stable_sort keeps touches with equal times in the order they were added, so the files do
        // not depend on how the sort breaks ties.
        std::stable_sort(touches[room].begin(), touches[room].end(),
                         [](const Touch& a, const Touch& b) { return a.time < b.time; });
        for (const Touch& t : touches[room])
            files[room] << datePart + t.time.toString(QStringLiteral("HHmmss")) + u',' + t.card + u',' + t.subject
                               + u',' + t.uid;
    }
    return files;
}

// ---- Databases -----------------------------------------------------------------------------------

namespace {

// Fills the master database in one transaction: the term row, the subjects, students and teachers,
// a weekday timetable and the term's calendar.
void writeMaster(const School& school, const QSqlDatabase& master, const QString& terminalsFolder)
{
    platform::SqlTransaction transaction(master);
    // Updates every row of 期 with the term's dates and stores terminalsFolder in File.
    platform::runSql(master,
                     QStringLiteral("UPDATE 期 SET ksymd = ?, keymd = ?, ip = ?, Dir = ?, File = ?, risyu = ?"),
                     {school.termStart.toString(QStringLiteral("yyyy/MM/dd")),
                      school.termEnd.toString(QStringLiteral("yyyy/MM/dd")), QStringLiteral("192.168.10"),
                      QStringLiteral(""), terminalsFolder, 0});

    RowWriter subjects(master, QStringLiteral("Subjlist"), {"KMNO", "KMNA", "KMtani", "KMsaitei"});
    for (const Subject& s : school.subjects) {
        // Planned meetings over the term, and two thirds of them rounded down: two meetings a week
        // give 70 and 46.
        const int planned = s.meetingsPerWeek * kTermWeeks;
        subjects.add({s.code, s.name, planned, planned * 2 / 3});
    }
    subjects.finish();

    RowWriter students(master, QStringLiteral("学生マスター"),
                       {"Gno", "gname", "gkna", "yobi1", "mailadd", "mailaddo1", "mailaddo2", "gakunen", "gakubucd",
                        "gakkacd", "Guid"});
    for (const Student& s : school.students)
        students.add({s.number, s.name, s.kana, QStringLiteral(""), QStringLiteral("s%1@school.example").arg(s.number),
                      QStringLiteral("p%1@home.example").arg(s.number), QStringLiteral(""), s.grade,
                      QStringLiteral("01"), QStringLiteral("%1").arg(s.cohort % 4 + 1), masterUid(s.uid)});
    // Teachers go into the same table with grade 99 and the UID readerFiles gives their touches.
    for (int t = 0; t < static_cast<int>(school.teachers.size()); ++t)
        students.add({school.teachers[t].card, school.teachers[t].name, QStringLiteral("キョウイン"), QStringLiteral(""),
                      QStringLiteral(""), QStringLiteral(""), QStringLiteral(""), QStringLiteral("99"), QStringLiteral(""),
                      QStringLiteral(""), masterUid(hex16(hashOf(t, 32)))});
    students.finish();

    // One row per weekday: the subject of the first room in each period, the default for lines without one.
    QStringList timetableColumns{"Kyoubi"};
    for (int p = 1; p <= common::kPeriodsPerDay; ++p)
        timetableColumns << QStringLiteral("%1jikmno").arg(p);
    timetableColumns << "Kno" << "Kname";
    RowWriter timetable(master, QStringLiteral("時間割マスター"), timetableColumns);
    for (int weekday = 0; weekday < 5; ++weekday) {
        QVariantList row{weekday + 2}; // Monday is 2
        int firstSubject = -1;
        for (int p = 1; p <= common::kPeriodsPerDay; ++p) {
            // The cell stays NULL when room 0 has no lesson in that period.
            QVariant code = nullText();
            for (const WeeklyLesson& lesson : school.weekly)
                if (lesson.weekday == weekday && lesson.period == p && lesson.room == 0) {
                    code = school.subjects[lesson.subject].code;
                    if (firstSubject < 0)
                        firstSubject = lesson.subject;
                }
            row << code;
        }
        // Uses the teacher of room 0's first subject that day, or of subject 0 when room 0 has no
        // lesson at all.
        const Teacher& teacher = school.teachers[school.subjects[std::max(firstSubject, 0)].teacher];
        row << teacher.card << teacher.name;
        timetable.add(row);
    }
    timetable.finish();

    RowWriter calendar(master, QStringLiteral("カレンダー"), {"ymd", "YOUBI", "KADO"});
    for (QDate d = school.termStart; d <= school.termEnd; d = d.addDays(1))
        calendar.add({d.toString(QStringLiteral("yyyy/MM/dd")), d.dayOfWeek() % 7 + 1, d.dayOfWeek() <= 5 ? 1 : 0});
    calendar.finish();
    transaction.commit();
}

struct HeldLesson {
    QDate date;
    int period = 0;
};

// Fills the attendance database in one transaction with the registrations, the authenticated
// history, the 31-day windows and the per-subject lesson lists and tallies. Every judgement comes
// from School::attendance.
void writeAttendance(const School& school, const QSqlDatabase& attendance)
{
    platform::SqlTransaction transaction(attendance);

    RowWriter registrations(attendance, QStringLiteral("履修データ"), {"Gno", "Kamoku", "seiseki"});
    for (size_t s = 0; s < school.subjects.size(); ++s)
        for (int student : school.registered[s])
            registrations.add({school.students[student].number, school.subjects[s].code, nullNumber()});
    registrations.finish();

    // History: every lesson from the term's start up to yesterday, authenticated.
    std::vector<std::vector<HeldLesson>> held(school.subjects.size());
    RowWriter authenticated(attendance, QStringLiteral("出席認証データ"),
                            {"Sgno", "Sdate", "Sjigen", "Skamoku", "Stime", "Etime", "Shantei", "ShanteiN"});
    for (QDate d = school.termStart; d < school.day; d = d.addDays(1)) {
        for (const WeeklyLesson& lesson : school.lessonsOn(d)) {
            const Subject& subject = school.subjects[lesson.subject];
            // held gathers each subject's lessons by date, then by period within a day, for the
            // tallies below.
            held[lesson.subject].push_back({d, lesson.period});
            const QString date = platform::values::toShortDate(d);
            // The teacher's row touches in 240 seconds before the start, has no exit and has
            // Shantei 1. A student absent from the lesson gets no row.
            const QTime teacherIn = school.periods.start[lesson.period].addSecs(-240);
            authenticated.add({school.teachers[subject.teacher].card, date, lesson.period, subject.code,
                               platform::values::toTimeText(teacherIn), nullText(), 1, QStringLiteral("")});
            for (int student : school.registered[lesson.subject]) {
                const Attendance a = school.attendance(student, d, lesson.period);
                if (a.absent)
                    continue;
                authenticated.add({school.students[student].number, date, lesson.period, subject.code, platform::values::toTimeText(a.in),
                                   a.out.isValid() ? QVariant(platform::values::toTimeText(a.out)) : nullText(), a.judgement,
                                   common::judgementText(a.judgement)});
            }
        }
    }
    authenticated.finish();

    // Day windows: the 31 days ending yesterday, as the last authentication of yesterday left them.
    const QDate windowStart = common::stats::windowStartEndingOn(school.day.addDays(-1));
    const QString symd = common::stats::windowStartText(windowStart);
    const QStringList dayColumns = numberedColumns(QStringLiteral("S"), kStatusWindowDays);

    RowWriter subjectWindows(attendance, QStringLiteral("出欠状況科目ファイル"),
                             QStringList{"Jkamoku", "Symd"} + dayColumns + QStringList{"SGsur"});
    // cells[subject][student] and the per-student subject list, for the summary rows.
    std::vector<std::vector<int>> subjectsOf(school.students.size());
    for (size_t s = 0; s < school.subjects.size(); ++s)
        for (int student : school.registered[s])
            subjectsOf[student].push_back(static_cast<int>(s));
    // periodOn[s][i] is the period in which subject s met on day i of the window; the student rows
    // use it to recompute each judgement.
    std::vector<std::array<int, kStatusWindowDays>> periodOn(school.subjects.size()); // 0 = no lesson
    for (size_t s = 0; s < school.subjects.size(); ++s) {
        periodOn[s].fill(0);
        QVariantList row{school.subjects[s].code, symd};
        for (int i = 0; i < kStatusWindowDays; ++i) {
            const QDate d = windowStart.addDays(i);
            for (const WeeklyLesson& lesson : school.lessonsOn(d))
                if (lesson.subject == static_cast<int>(s))
                    periodOn[s][i] = lesson.period;
            // 1 marks a day with a lesson and NULL a day without one.
            row << (periodOn[s][i] ? QVariant(1) : nullNumber());
        }
        row << nullText();
        subjectWindows.add(row);
    }
    subjectWindows.finish();

    RowWriter studentWindows(attendance, QStringLiteral("出欠状況データ"),
                             QStringList{"gno", "kamoku", "Symd"} + dayColumns + QStringList{"SGsur", "renzoku"});
    for (size_t student = 0; student < school.students.size(); ++student) {
        const QString gno = school.students[student].number;
        // For each day, counts[0] holds absences and counts[1] lessons attended. counts[2..4]
        // count each judgement above 1 a second time. All are summed over the student's subjects.
        std::array<std::array<int, kStatusWindowDays>, common::stats::kSummaryRowCount - 1> counts{};
        for (int s : subjectsOf[student]) {
            QVariantList row{gno, school.subjects[s].code, symd};
            for (int i = 0; i < kStatusWindowDays; ++i) {
                if (!periodOn[s][i]) {
                    row << nullNumber();
                    continue;
                }
                const int code = school.attendance(static_cast<int>(student), windowStart.addDays(i), periodOn[s][i]).judgement;
                row << code;
                ++counts[code == 0 ? 0 : 1][i];
                if (code > 1)
                    ++counts[code][i];
            }
            // SGsur and renzoku stay NULL on subject rows; only the final summary row fills them.
            row << nullText() << nullNumber();
            studentWindows.add(row);
        }
        DayCells status{};
        int attended = 0;
        int divisor = 0;
        for (int t = 0; t < common::stats::kSummaryRowCount - 1; ++t) {
            QVariantList row{gno, common::stats::kSummarySubjects[t], symd};
            for (int i = 0; i < kStatusWindowDays; ++i)
                row << (counts[t][i] ? QVariant(counts[t][i]) : nullNumber());
            row << nullText() << nullNumber();
            studentWindows.add(row);
        }
        for (int i = 0; i < kStatusWindowDays; ++i) {
            // divisor counts every lesson of the window and attended those not missed: 40 attended
            // and 2 absent give 40 over 42.
            divisor += counts[0][i] + counts[1][i];
            attended += counts[1][i];
            // A day for which dayStatusOf gives nothing stays unset and is written as NULL.
            if (const auto day = common::stats::dayStatusOf(counts[0][i], counts[1][i]))
                status[i] = static_cast<int>(*day);
        }
        QVariantList summary{gno, common::stats::kSummarySubjects.back(), symd};
        for (int i = 0; i < kStatusWindowDays; ++i)
            summary << cellOrNull(status[i]);
        const auto rate = common::stats::attendanceRateText(attended, divisor);
        summary << (rate ? QVariant(*rate) : nullText()) << common::stats::trailingDaysWithoutAttendance(status);
        studentWindows.add(summary);
    }
    studentWindows.finish();

    // Lesson lists and tallies: every lesson held so far, in lesson-key order (chronological).
    const QStringList slotColumns = numberedColumns(QStringLiteral("shuseki"), kMaxLessonsPerSubject);
    const QStringList periodColumns = numberedColumns(QStringLiteral("jigen"), kMaxLessonsPerSubject);
    RowWriter tallies(attendance, QStringLiteral("科目別出欠状況データ"),
                      QStringList{"kamoku", "kbn", "Gno"} + slotColumns + periodColumns + QStringList{"jcnt", "scnt"});
    for (size_t s = 0; s < school.subjects.size(); ++s) {
        std::vector<HeldLesson>& lessons = held[s];
        // A subject's list keeps only its first kMaxLessonsPerSubject lessons held.
        if (static_cast<int>(lessons.size()) > kMaxLessonsPerSubject)
            lessons.resize(kMaxLessonsPerSubject);
        const int listed = static_cast<int>(lessons.size());
        const QString code = school.subjects[s].code;
        // The subject's lesson list row has an empty Gno, the lesson dates then their periods, and
        // counts of 0.
        QVariantList list{code, static_cast<int>(common::stats::TallyKind::LessonList), QStringLiteral("")};
        for (int i = 0; i < kMaxLessonsPerSubject; ++i)
            list << (i < listed ? QVariant(platform::values::toShortDate(lessons[i].date)) : nullText());
        for (int i = 0; i < kMaxLessonsPerSubject; ++i)
            list << (i < listed ? QVariant(lessons[i].period) : nullNumber());
        list << 0 << 0;
        tallies.add(list);
        // In each student's row a listed lesson holds a judgement digit if attended and an empty
        // string if absent; cells past the list are NULL. jigen stays NULL, jcnt is the number of
        // lessons listed and scnt the number attended.
        for (int student : school.registered[s]) {
            QVariantList row{code, static_cast<int>(common::stats::TallyKind::StudentTally), school.students[student].number};
            int attended = 0;
            for (int i = 0; i < kMaxLessonsPerSubject; ++i) {
                if (i >= listed) {
                    row << nullText();
                    continue;
                }
                const Attendance a = school.attendance(student, lessons[i].date, lessons[i].period);
                if (a.absent) {
                    row << QStringLiteral("");
                } else {
                    row << QString::number(a.judgement);
                    ++attended;
                }
            }
            for (int i = 0; i < kMaxLessonsPerSubject; ++i)
                row << nullNumber();
            row << listed << attended;
            tallies.add(row);
        }
    }
    tallies.finish();
    transaction.commit();
}

} // namespace

void writeSchool(const School& school, common::AppContext& context, const QString& terminalsFolder)
{
    // Writes the master first, then the attendance database, each in its own transaction.
    writeMaster(school, context.master, terminalsFolder);
    writeAttendance(school, context.attendance);
}

} // namespace bench
