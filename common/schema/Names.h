#pragma once
#include <QString>

// The names of the tables and columns of both databases, for code that uses a name as a value: reading
// a record's field by name, building a column list or a statement in code. Hand-written SQL keeps the
// names in its text. Both engines match names without regard to case; each constant is spelled as the
// schema creates the column, so two tables may spell one name differently (Gno in 学生マスター, gno in
// 出欠状況データ).
//
// Glossary. The names are the original system's romaji, abbreviated:
//   S-            a column of an attendance record (出席 shusseki): Sgno card, Sdate date, Sjigen period (時限),
//                 Skamoku subject (科目), Stime entry time, Etime exit time (退席), Shantei judgement code (判定),
//                 ShanteiN its text, Stno reader terminal, Sgyo the card a teacher's row was merged from
//   Gno, gno      student (card) number (学籍番号); gname name (氏名), gkna name in kana, gakunen year
//                 (学年, "99" a teacher), gakubucd faculty (学部), gakkacd department (学科), Guid the RFID tag
//   kamoku        subject code (科目); KMNO subject code, KMNA subject name, KMtani lessons planned (単位),
//                 KMsaitei minimum attendances (最低)
//   Symd          first day of the 31-day window; S1..S31 its day cells; SGsur attendance rate (出席率);
//                 renzoku days in a row without attendance (連続)
//   kbn           kind (区分): in the tallies 0 lesson list, 1 a student's tally; shuseki1..50 lesson dates or
//                 judgements (出席), jigen1..50 lesson periods, jcnt lessons held, scnt lessons attended
//   ymd           a date (年月日); ksymd / keymd term start / end (期 start, end)
//   risyu         registration (履修) switch; seiseki score (成績); yobi1 / yobin spare field and its caption (予備)
//   Kyoubi        weekday (曜日); 1jikmno..6jikmno subject of period n (時限科目番号); Kno / Kname teacher card and name
//   FHM1..14 / THM1..14  start / end of period n (from / to hour-minute)
//   YOUBI weekday, KADO school day kind (稼働); sm_kbn question set, sm_1..5 questions; a_kbn / a1..a5 the set
//   and answers of a counsel note, taitol its title, msg its text; pt_no / pt_name output pattern,
//   pt_0..4 texts per judgement, pt_h1..3 headings; fk_no / fk_folder remembered folder slot (ホルダー)
namespace common::table {

// master database
inline const QString kTermSettings = QStringLiteral("期");
inline const QString kFolderSlots = QStringLiteral("ホルダー");
inline const QString kSubjects = QStringLiteral("Subjlist");
inline const QString kStudents = QStringLiteral("学生マスター");
inline const QString kTimetable = QStringLiteral("時間割マスター");
inline const QString kPeriodTimes = QStringLiteral("Periodlist");
inline const QString kReaderFormat = QStringLiteral("データフォーマット");
inline const QString kCalendar = QStringLiteral("カレンダー");
inline const QString kQuestionSets = QStringLiteral("分析質問ファイル");
inline const QString kOutputPatterns = QStringLiteral("外部出力パターン");
// attendance database
inline const QString kRawAttendance = QStringLiteral("出席データ");
inline const QString kAttendance = QStringLiteral("出席認証データ");
inline const QString kManualAttendance = QStringLiteral("出席データ手動");
inline const QString kRegistrations = QStringLiteral("履修データ");
inline const QString kStudentWindows = QStringLiteral("出欠状況データ");
inline const QString kSubjectWindows = QStringLiteral("出欠状況科目ファイル");
inline const QString kLessonTallies = QStringLiteral("科目別出欠状況データ");
inline const QString kTakenReaderFiles = QStringLiteral("取込済み読取ファイル");
inline const QString kCounselNotes = QStringLiteral("分析データ_MSG");

} // namespace common::table

namespace common::col {

// 期
inline const QString ksymd = QStringLiteral("ksymd");
inline const QString keymd = QStringLiteral("keymd");
inline const QString ip = QStringLiteral("ip");
inline const QString idpass = QStringLiteral("idpass");
inline const QString Dir = QStringLiteral("Dir");
inline const QString File = QStringLiteral("File");
inline const QString risyu = QStringLiteral("risyu");
inline const QString yobin = QStringLiteral("yobin");
inline const QString absentwatchhi = QStringLiteral("absentwatchhi");
inline const QString h1 = QStringLiteral("h1");
inline const QString h2 = QStringLiteral("h2");
inline const QString h3 = QStringLiteral("h3");
// ホルダー
inline const QString fk_no = QStringLiteral("fk_no");
inline const QString fk_folder = QStringLiteral("fk_folder");
// Subjlist
inline const QString KMNO = QStringLiteral("KMNO");
inline const QString KMNA = QStringLiteral("KMNA");
inline const QString KMtani = QStringLiteral("KMtani");
inline const QString KMsaitei = QStringLiteral("KMsaitei");
// 学生マスター (Gno also in 履修データ, 科目別出欠状況データ, 分析データ_MSG)
inline const QString Gno = QStringLiteral("Gno");
inline const QString gname = QStringLiteral("gname");
inline const QString gkna = QStringLiteral("gkna");
inline const QString yobi1 = QStringLiteral("yobi1");
inline const QString mailadd = QStringLiteral("mailadd");
inline const QString mailaddo1 = QStringLiteral("mailaddo1");
inline const QString mailaddo2 = QStringLiteral("mailaddo2");
inline const QString gakunen = QStringLiteral("gakunen");
inline const QString gakubucd = QStringLiteral("gakubucd");
inline const QString gakkacd = QStringLiteral("gakkacd");
inline const QString Guid = QStringLiteral("Guid");
// 時間割マスター
inline const QString Kyoubi = QStringLiteral("Kyoubi");
inline const QString Kno = QStringLiteral("Kno");
inline const QString Kname = QStringLiteral("Kname");
// データフォーマット (gno, kamoku: field numbers here), カレンダー, 分析データ_MSG (ymd)
inline const QString ymd = QStringLiteral("ymd");
inline const QString uid = QStringLiteral("uid");
inline const QString YOUBI = QStringLiteral("YOUBI");
inline const QString KADO = QStringLiteral("KADO");
// 分析質問ファイル, 外部出力パターン, 分析データ_MSG
inline const QString sm_kbn = QStringLiteral("sm_kbn");
inline const QString pt_no = QStringLiteral("pt_no");
inline const QString pt_name = QStringLiteral("pt_name");
inline const QString taitol = QStringLiteral("taitol");
inline const QString msg = QStringLiteral("msg");
inline const QString a_kbn = QStringLiteral("a_kbn");
// 出席データ, 出席認証データ (出席データ手動 spells its card column SGno)
inline const QString Sgno = QStringLiteral("Sgno");
inline const QString SGno = QStringLiteral("SGno");
inline const QString Sdate = QStringLiteral("Sdate");
inline const QString Sjigen = QStringLiteral("Sjigen");
inline const QString Skamoku = QStringLiteral("Skamoku");
inline const QString Stime = QStringLiteral("Stime");
inline const QString Etime = QStringLiteral("Etime");
inline const QString Shantei = QStringLiteral("Shantei");
inline const QString ShanteiN = QStringLiteral("ShanteiN");
inline const QString Stno = QStringLiteral("Stno");
inline const QString Sgyo = QStringLiteral("Sgyo");
// 履修データ
inline const QString Kamoku = QStringLiteral("Kamoku");
inline const QString seiseki = QStringLiteral("seiseki");
// 出欠状況データ, 出欠状況科目ファイル, 科目別出欠状況データ
inline const QString gno = QStringLiteral("gno");
inline const QString kamoku = QStringLiteral("kamoku");
inline const QString Jkamoku = QStringLiteral("Jkamoku");
inline const QString Symd = QStringLiteral("Symd");
inline const QString SGsur = QStringLiteral("SGsur");
inline const QString renzoku = QStringLiteral("renzoku");
inline const QString kbn = QStringLiteral("kbn");
inline const QString jcnt = QStringLiteral("jcnt");
inline const QString scnt = QStringLiteral("scnt");
// 取込済み読取ファイル
inline const QString Fsource = QStringLiteral("Fsource");
inline const QString Fbytes = QStringLiteral("Fbytes");
inline const QString Fdigest = QStringLiteral("Fdigest");

// Numbered columns: S1..S31, shuseki1..50, jigen1..50, FHM1..14, THM1..14, 1jikmno..6jikmno, sm_1..5,
// a1..a5, pt_0..4 and pt_h1..3.
inline QString dayCell(int day) { return QStringLiteral("S%1").arg(day); }
inline QString lessonSlot(int slot) { return QStringLiteral("shuseki%1").arg(slot); }
inline QString lessonPeriod(int slot) { return QStringLiteral("jigen%1").arg(slot); }
inline QString periodStart(int period) { return QStringLiteral("FHM%1").arg(period); }
inline QString periodEnd(int period) { return QStringLiteral("THM%1").arg(period); }
inline QString timetablePeriod(int period) { return QStringLiteral("%1jikmno").arg(period); }
inline QString question(int number) { return QStringLiteral("sm_%1").arg(number); }
inline QString answer(int number) { return QStringLiteral("a%1").arg(number); }
inline QString patternText(int code) { return QStringLiteral("pt_%1").arg(code); }
inline QString patternHeading(int column) { return QStringLiteral("pt_h%1").arg(column); }

} // namespace common::col
