/*
 * Builds and drives the timetable window: seven weekday radio buttons on the left, and for each
 * period a read-only time span and a subject picker on the right. load fills every picker with an
 * empty item followed by the Subjlist items, fills the spans, checks the settings row and then
 * selects Monday. Selecting a weekday reloads the pickers from that weekday's stored row. The save
 * button turns the picker texts and the m_chosen flags into WeekdayChoices for SaveWeekday.
 * startTimetabler ties construction, the start-up check and load together.
 */
#include "TimetableWindow.h"
#include "common/ProgramLog.h"
#include "common/ui/Controls.h"
#include "common/ui/StartupFrame.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/ProgramStarter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace timetabler {

using common::ui::makeButton;
using common::ui::makeLabel;
using common::ui::makeLineEdit;

namespace {

const QString kTitle = QStringLiteral("timetabler");
// Indexed by button id 0 to 6 with Sunday first, so id + 1 is the Kyoubi value.
const QStringList kWeekdayNames = {QStringLiteral("日曜日"), QStringLiteral("月曜日"), QStringLiteral("火曜日"),
                                   QStringLiteral("水曜日"), QStringLiteral("木曜日"), QStringLiteral("金曜日"),
                                   QStringLiteral("土曜日")};
constexpr int kSundayIndex = 0;
constexpr int kMondayIndex = 1;
constexpr int kSaturdayIndex = 6;

// Both roles are set so the colour reaches label text (WindowText) and radio button text
// (ButtonText).
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

// Sunday is red and Saturday is blue; every other day keeps the given colour.
QColor weekdayColour(int index, const QColor& normal)
{
    if (index == kSundayIndex)
        return QColor(255, 0, 0);
    if (index == kSaturdayIndex)
        return QColor(0, 0, 255);
    return normal;
}

} // namespace

TimetableWindow::TimetableWindow(common::AppContext& context, QWidget* parent) : QWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kTitle);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QHBoxLayout(this);
    auto* options = new QVBoxLayout;
    m_weekdays = new QButtonGroup(this);
    for (int index = 0; index < kWeekdays; ++index) {
        auto* option = new QRadioButton(kWeekdayNames[index], this);
        option->setObjectName(QStringLiteral("Option1_%1").arg(index));
        // The other weekdays keep the radio button's own text colour.
        setTextColour(option, weekdayColour(index, option->palette().color(QPalette::WindowText)));
        // The button id equals the index, which weekday() and weekdayClicked rely on.
        m_weekdays->addButton(option, index);
        options->addWidget(option);
    }
    options->addStretch();
    layout->addLayout(options);
    connect(m_weekdays, &QButtonGroup::idClicked, this, &TimetableWindow::weekdayClicked);

    auto* right = new QVBoxLayout;
    m_caption = makeLabel(QStringLiteral("lb_youbi"), QString(), this);
    QFont captionFont = m_caption->font();
    // Makes the caption 1.5 times the default size; for example, 9 points become 13 through
    // integer division.
    captionFont.setPointSize(captionFont.pointSize() * 3 / 2);
    m_caption->setFont(captionFont);
    right->addWidget(m_caption);

    auto* periods = new QGridLayout;
    periods->addWidget(new QLabel(QStringLiteral("時間"), this), 0, 1, Qt::AlignHCenter);
    for (int i = 0; i < kPeriods; ++i) {
        // u'１' + i gives the full-width digits １ to ６ for periods 1 to 6.
        periods->addWidget(new QLabel(QString(QChar(u'１' + i)) + QStringLiteral("時間目"), this), i + 1, 0);
        m_spans[i] = makeLineEdit(QStringLiteral("Text1_%1").arg(i), this);
        m_spans[i]->setReadOnly(true);
        m_spans[i]->setFocusPolicy(Qt::NoFocus);
        m_pickers[i] = new QComboBox(this);
        m_pickers[i]->setObjectName(QStringLiteral("kmcd1_%1").arg(i));
        m_pickers[i]->setEditable(false);
        m_pickers[i]->setMinimumContentsLength(20);
        // activated fires only on a user choice and not on setCurrentIndex, so m_chosen records
        // only what the user picked.
        connect(m_pickers[i], &QComboBox::activated, this, [this, i] { m_chosen[i] = true; });
        periods->addWidget(m_spans[i], i + 1, 1);
        periods->addWidget(m_pickers[i], i + 1, 2);
    }
    right->addLayout(periods);

    auto* buttons = new QHBoxLayout;
    auto* save = makeButton(QStringLiteral("bt_kosin"), QStringLiteral("登録 "), this);
    auto* end = makeButton(QStringLiteral("bt_end"), QStringLiteral("終了"), this);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(end);
    right->addLayout(buttons);
    layout->addLayout(right);
    connect(save, &QPushButton::clicked, this, &TimetableWindow::save);
    common::ui::connectEndButton(end, this);
}

bool TimetableWindow::load()
{
    try {
        const QStringList items = LoadSubjectItems(m_context.master);
        for (QComboBox* picker : m_pickers) {
            // Clearing first keeps a repeated load from duplicating items, and index 0 is always
            // the empty item that loadWeekday falls back to.
            picker->clear();
            picker->addItem(QString());
            picker->addItems(items);
        }
        const PeriodTexts spans = LoadPeriodSpans(m_context.master);
        for (int i = 0; i < kPeriods; ++i)
            m_spans[i]->setText(spans[i]);
        // Checked after the pickers and spans are filled; when the row is missing, the launcher is
        // started and false tells startTimetabler not to show the window.
        if (!HasSettingsRow(m_context.master)) {
            platform::showMessage(QStringLiteral("設定データがありません"), kTitle);
            platform::startProgram(common::ui::kLauncherProgram);
            return false;
        }
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message(), kTitle);
    }
    m_weekdays->button(kMondayIndex)->setChecked(true);
    // setChecked does not emit idClicked, so the handler is called directly.
    weekdayClicked(kMondayIndex);
    return true;
}

// Button ids 0 to 6 map to Kyoubi 1 to 7.
int TimetableWindow::weekday() const { return m_weekdays->checkedId() + 1; }

void TimetableWindow::weekdayClicked(int index)
{
    // Acts only when the clicked button is the checked one.
    if (m_weekdays->checkedId() != index)
        return;
    showWeekdayCaption(index);
    loadWeekday();
}

void TimetableWindow::showWeekdayCaption(int index)
{
    m_caption->setText(kWeekdayNames[index]);
    setTextColour(m_caption, weekdayColour(index, QColor(0, 0, 0)));
}

void TimetableWindow::loadWeekday()
{
    // The flags are reset first so a choice made on the previous weekday does not carry over into
    // this weekday's save.
    m_chosen.fill(false);
    PeriodTexts items;
    try {
        // On failure the items stay empty, and every picker falls back to the empty item.
        items = timetabler::LoadWeekday(m_context.master, weekday());
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message(), kTitle);
    }
    for (int i = 0; i < kPeriods; ++i) {
        const int found = m_pickers[i]->findText(items[i], Qt::MatchExactly);
        // A stored item missing from the picker list shows the empty item at index 0 without
        // setting m_chosen, so save leaves that column alone.
        m_pickers[i]->setCurrentIndex(found < 0 ? 0 : found);
    }
}

void TimetableWindow::save()
{
    WeekdayChoices choices;
    for (int i = 0; i < kPeriods; ++i) {
        const QString text = m_pickers[i]->currentText();
        // Non-empty text is saved as chosen. Empty text counts only if the user picked the empty
        // item; otherwise choices[i] stays nullopt and the column keeps its value.
        if (!text.isEmpty())
            choices[i] = text;
        else if (m_chosen[i])
            choices[i] = QString(); // the empty item chosen: the period loses its subject
    }
    try {
        SaveWeekday(m_context.master, weekday(), choices);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message(), kTitle);
        // No success message is shown after a failure.
        return;
    }
    platform::showMessage(QStringLiteral("登録しました"), kTitle);
}

TimetableWindow* startTimetabler(common::AppContext& context)
{
    auto* window = new TimetableWindow(context);
    window->adjustSize();
    // load runs only after keepIfStarted succeeds; if either fails, nullptr comes back and the
    // window is never shown.
    if (!common::ui::keepIfStarted(window, context, common::Needs::MasterOnly) || !window->load())
        return nullptr;
    window->show();
    return window;
}

} // namespace timetabler
