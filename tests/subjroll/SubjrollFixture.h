#pragma once
#include "RecordingStarter.h"
#include "TestDatabases.h"
#include "WindowTesting.h"
#include "routines/SubjrollState.h"
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using windowtesting::control;

// subjroll's state on the test databases, with helpers that write subjects, students, registrations,
// lesson lists and tallies, and that drive windows by their controls' names.
class SubjrollTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void addSubject(const QString& code, const QString& name);
    // yobi1 is left unset when spare is a null QString.
    void addStudent(const QString& number, const QString& name, const QString& spare = QString());
    void enrol(const QString& number, const QString& subject);
    // The lesson-list row: dates "yy/mm/dd" in slots 1..n.
    void addLessonList(const QString& subject, const QStringList& dates);
    // A tally row: one value per slot from slot 1 (a null QVariant stays unset); jcnt and scnt as given.
    void addTally(const QString& subject, const QString& number, const QVariantList& codes, const QVariant& jcnt,
                  const QVariant& scnt);
    // Pattern rows as "no|name|pt_0..pt_4|h1|h2|h3", by number.
    QStringList patternRows();

    QString path(const QString& name) const { return folder.filePath(name); }
    QByteArray fileBytes(const QString& file);

    void click(QWidget* window, const QString& button)
    {
        QTest::mouseClick(control<QPushButton>(window, button), Qt::LeftButton);
    }
    void typeEnter(QWidget* window, const QString& box, const QString& text)
    {
        QLineEdit* edit = control<QLineEdit>(window, box);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Chooses an item of a picker as a click on it does.
    static void choose(QComboBox* picker, int index)
    {
        picker->setCurrentIndex(index);
        emit picker->activated(index);
    }
    QWidget* openWindow(const QString& name) { return windowtesting::openTopLevelWindow(name); }

    subjroll::SubjrollState state;
    RecordingStarter starter;
};

// CP932 bytes of text lines, CRLF after each: what the subject CSV must hold.
QByteArray cp932Lines(const QStringList& lines);
// UTF-16LE with a byte-order mark, CRLF after each: what the pattern CSV must hold.
QByteArray utf16Lines(const QStringList& lines);
