#pragma once
// Names and texts the intake's tests share: the reader's file, the windows' titles, the intake's messages.
#include <QByteArray>
#include <QFile>
#include <QString>

inline const QString kReaderFile = QStringLiteral("出席データ.txt");
inline const QString kIntake = QStringLiteral("出席データ取込");
inline const QString kWaiting = QStringLiteral("出席データ取込開始しました。しばらくお待ちください。");
// The work copy of an intake that died before its commit, set aside by the next FTP intake (%1: the file).
inline const QString kSetAside = QStringLiteral(
    "前回の取込が途中で終わったため、そのとき読み取った出席データを次のファイルに残しました。\n%1\n"
    "その出席データは読取装置に残っていて、この取込で記録されます。このファイルを取り込む必要はありません。");

// A file's bytes, or "<missing>" when there is no such file.
inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
