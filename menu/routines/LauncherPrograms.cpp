/*
 * Holds the launcher's fixed table of groups and buttons. Each group names its box and label, and
 * each button its control name, caption and the program it starts. The table is built on the first
 * call, and every later call returns the same reference.
 */
#include "LauncherPrograms.h"

namespace menu {

// A function-local static, so it is built once, on first use, and never changes afterwards.
const std::vector<LauncherGroup>& launcherGroups()
{
    // Captions keep their trailing blanks as the launcher has always shown them.
    static const std::vector<LauncherGroup> groups = {
        {QStringLiteral("Frame_daily"), QStringLiteral("通常処理 "),
         {
             {QStringLiteral("Bt_cardstart"), QStringLiteral("出席データ取込・承認"), QStringLiteral("rollgate")},
             {QStringLiteral("Command10"), QStringLiteral("handroll"), QStringLiteral("handroll")},
             {QStringLiteral("Command2"), QStringLiteral("dayroll"), QStringLiteral("dayroll")},
             {QStringLiteral("Command12"), QStringLiteral("subjalert"), QStringLiteral("subjalert")},
             {QStringLiteral("Command13"), QStringLiteral("absentwatch"), QStringLiteral("absentwatch")},
             {QStringLiteral("Command3"), QStringLiteral("subjroll"), QStringLiteral("subjroll")},
             {QStringLiteral("Command8"), QStringLiteral("pupilroll"), QStringLiteral("pupilroll")},
         }},
        {QStringLiteral("Frame_occasional"), QStringLiteral("随時処理 "),
         {
             {QStringLiteral("Command6"), QStringLiteral("pupilload"), QStringLiteral("pupilload")},
             {QStringLiteral("Command4"), QStringLiteral("enrolload"), QStringLiteral("enrolload")},
         }},
        {QStringLiteral("Frame_initial"), QStringLiteral("初期処理 "),
         {
             {QStringLiteral("Command9"), QStringLiteral("初期設定 "), QStringLiteral("初期設定")},
             {QStringLiteral("bt_koko"), QStringLiteral("Periodlist"), QStringLiteral("Periodlist")},
             {QStringLiteral("bt_kamoku"), QStringLiteral("Subjlist"), QStringLiteral("Subjlist")},
             {QStringLiteral("Command5"), QStringLiteral("timetabler"), QStringLiteral("timetabler")},
         }},
        {QStringLiteral("Frame_special"), QStringLiteral("特別処理"),
         {
             {QStringLiteral("Command14"), QStringLiteral("dbcompact"), QStringLiteral("dbcompact")},
             {QStringLiteral("Command7"), QStringLiteral("データ再構築"), QStringLiteral("statsweep")},
         }},
    };
    // The group order is layout order: LauncherWindow puts the first group in the right-hand
    // column and stacks the rest on the left.
    return groups;
}

} // namespace menu
