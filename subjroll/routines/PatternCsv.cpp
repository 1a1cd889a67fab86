/*
 * Writes a subject's tally rows as a CSV shaped by one output pattern. ExportPatternCsv asks for
 * the file, resolves the picker text to a stored pattern, and reads the tally rows and lesson list
 * of state.selectedSubjectCode. Only then does it hand everything to patternCsvLines, which turns
 * each judgement into the pattern's text through slotText. Each refusal after the save dialog
 * shows its own message and returns its own CsvExportEnd.
 */
#include "PatternCsv.h"
#include "common/StudentNames.h"
#include "common/ProgramLog.h"
#include "AttendanceMarks.h"
#include "OutputPatterns.h"
#include "SubjectTally.h"
#include "common/CsvFields.h"
#include "common/CsvSaveDialog.h"
#include "common/FolderMemory.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

namespace subjroll {

namespace {

// The pattern's text for one slot; a slot without a judgement counts as absent for a registered student
// only, and a value that is no judgement code writes nothing.
QString slotText(const OutputPattern& pattern, const QVariant& slot, bool registered)
{
    // A filled slot whose code is no number gives nullopt, which is unequal to 0, so it falls
    // through to the empty result rather than the absent text. Example: an unfilled slot gives
    // texts[0] for a registered student and "" otherwise; code 3 gives texts[3]; code 7 gives "".
    const std::optional<int> code = slotCode(slot);
    if (!common::stats::isFilledSlot(slot) || code == 0)
        return registered ? pattern.texts[0] : QString();
    if (code && *code >= 1 && *code <= 4)
        return pattern.texts[static_cast<size_t>(*code)];
    return {};
}

QStringList patternCsvLines(SubjrollState& state, const OutputPattern& pattern, const QStringList& dates,
                            const std::vector<TallyRow>& tallies)
{
    // The three pattern headings sit above each line's number, name and spare fields, and each
    // leading date adds one column. Dates in slots 1 to 12 give 3 + 12 + 1 = 16 columns.
    QStringList heading(pattern.headings.begin(), pattern.headings.end());
    for (const QString& date : dates)
        heading << csvDateHeading(date);
    heading << QStringLiteral("出席率");
    QStringList lines{common::csvLineQuotedWhereNeeded(heading)};

    StudentLookup students(state.context.master);
    RegistrationLookup registrations(state.context.attendance, state.selectedSubjectCode);
    // Each row costs one registration query and one student query. An unregistered student still
    // gets a line, with empty text for unfilled slots and no rate.
    for (const TallyRow& tally : tallies) {
        const bool registered = registrations.isRegistered(tally.number);
        const auto student = students.find(tally.number);
        QStringList fields{tally.number, student ? student->name : common::kMissingStudentName,
                           student ? student->spare : QString()};
        for (int i = 0; i < dates.size(); ++i)
            fields << slotText(pattern, tally.shuseki[static_cast<size_t>(i)], registered);
        fields << (registered ? tallyRateText(tally) : QString());
        lines << common::csvLineQuotedWhereNeeded(fields);
    }
    return lines;
}

} // namespace

CsvExportEnd ExportPatternCsv(SubjrollState& state, const QString& pickerText)
{
    const QSqlDatabase& master = state.context.master;
    // The folder is remembered before the picker is checked, so it is kept even when the export is
    // then refused.
    const QString path = common::askCsvSavePath(master, common::PatternCsv);
    if (path.isEmpty())
        return CsvExportEnd::Cancelled;
    common::SaveFolder(master, common::PatternCsv, path);

    if (pickerText.isEmpty()) {
        platform::showMessage(kNoPatternChosenMessage);
        return CsvExportEnd::NoPattern;
    }
    const std::optional<int> number = pickerPatternNumber(pickerText);
    const std::optional<OutputPattern> pattern = number ? findPattern(master, *number) : std::nullopt;
    if (!pattern) {
        platform::showMessage(kNoPatternsMessage);
        return CsvExportEnd::PatternMissing;
    }
    const QString& subject = state.selectedSubjectCode;
    const std::vector<TallyRow> tallies = readTallyRows(state.context.attendance, subject, state.reviewOrder);
    if (tallies.empty()) {
        platform::showMessage(kNoTallyMessage);
        return CsvExportEnd::NoTally;
    }
    const std::optional<LessonList> list = readLessonList(state.context.attendance, subject);
    if (!list) {
        platform::showMessage(kNoLessonListMessage);
        return CsvExportEnd::NoLessonList;
    }
    const QStringList lines = patternCsvLines(state, *pattern, list->leadingDates(), tallies);
    try {
        platform::writeTextFile(path, lines, platform::TextEncoding::Utf16LE);
    } catch (const platform::Failure& failure) {
        common::reportFailureAs(kWriteFailedMessage, failure.message());
        return CsvExportEnd::WriteFailed;
    }
    platform::showMessage(kWrittenMessage);
    return CsvExportEnd::Written;
}

} // namespace subjroll
