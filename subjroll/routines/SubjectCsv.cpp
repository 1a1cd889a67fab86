/*
 * Writes the subject CSV for the subject named by the picker text. ExportSubjectCsv asks for the
 * file, reads the tally rows and lesson list, and only then builds the lines with subjectCsvLines
 * and writes them in CP932. Each line holds the student's number and name, one mark per leading
 * lesson date and the rate. A missing tally or lesson list ends the export with its message before
 * anything is written.
 */
#include "SubjectCsv.h"
#include "common/StudentNames.h"
#include "common/ProgramLog.h"
#include "SubjectReview.h"
#include "common/CsvFields.h"
#include "common/CsvSaveDialog.h"
#include "common/FolderMemory.h"
#include "common/SubjectPicker.h"
#include "platform/Dialogs.h"
#include "platform/TextFile.h"

namespace subjroll {

namespace {

QStringList subjectCsvLines(SubjrollState& state, const QString& subject, const QStringList& dates,
                            const std::vector<TallyRow>& tallies)
{
    QStringList heading{QStringLiteral("学籍番号"), QStringLiteral(" 氏名")};
    for (const QString& date : dates)
        heading << csvDateHeading(date);
    heading << QStringLiteral("出席率");
    QStringList lines{common::csvLineQuotedWhereNeeded(heading)};

    StudentLookup students(state.context.master);
    RegistrationLookup registrations(state.context.attendance, subject);
    for (const TallyRow& tally : tallies) {
        const bool registered = registrations.isRegistered(tally.number);
        const auto student = students.find(tally.number);
        // There is no spare field here, unlike the pattern CSV, so the date columns start at the
        // third field.
        QStringList fields{tally.number, student ? student->name : common::kMissingStudentName};
        for (int i = 0; i < dates.size(); ++i) {
            const QVariant& slot = tally.shuseki[static_cast<size_t>(i)];
            // Registered and unregistered students go through different mark functions, and only
            // the first dates.size() slots are read.
            fields << markText(registered ? markOfSlot(slot) : markOfUnregisteredSlot(slot));
        }
        // A student without registration gets no rate: his line ends after the last lesson's comma.
        fields << (registered ? tallyRateText(tally) : QString());
        lines << common::csvLineQuotedWhereNeeded(fields);
    }
    return lines;
}

} // namespace

CsvExportEnd ExportSubjectCsv(SubjrollState& state, const QString& pickerText)
{
    // The subject comes from the picker text, not from state.selectedSubjectCode as in the pattern
    // export. The same code also drives the registration lookup.
    const QString subject = common::subjectCodeOf(pickerText);
    const QString path = common::askCsvSavePath(state.context.master, common::SubjectCsv);
    if (path.isEmpty())
        return CsvExportEnd::Cancelled;
    common::SaveFolder(state.context.master, common::SubjectCsv, path);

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
    const QStringList lines = subjectCsvLines(state, subject, list->leadingDates(), tallies);
    try {
        platform::writeTextFile(path, lines, platform::TextEncoding::Cp932);
    } catch (const platform::Failure& failure) {
        common::reportFailureAs(kWriteFailedMessage, failure.message());
        return CsvExportEnd::WriteFailed;
    }
    platform::showMessage(kWrittenMessage);
    return CsvExportEnd::Written;
}

} // namespace subjroll
