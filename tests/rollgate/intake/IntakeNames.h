#pragma once
// Names and texts the intake's tests share: the reader's file, the windows' titles, the waiting message.
#include <QByteArray>
#include <QFile>
#include <QString>

inline const QString kReaderFile = QStringLiteral("出席データ.txt");
inline const QString kIntake = QStringLiteral("出席データ取込");
inline const QString kWaiting = QStringLiteral("出席データ取込開始しました。しばらくお待ちください。");

// A file's bytes, or "<missing>" when there is no such file.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
