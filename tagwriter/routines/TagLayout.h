#pragma once
#include <QByteArray>
#include <QString>
#include <array>

// How a student number sits on a card's tag, and how a tag's UID is written as text.
namespace tagwriter {

constexpr int kNumberBlocks = 3;
constexpr int kMaxNumberLength = 10;

// Block 0: characters 1-4, block 1: 5-8, block 2: 9 and 10 followed by two blanks. A shorter number leaves
// the later blocks shorter.
std::array<QString, kNumberBlocks> TagBlocks(const QString& number);
// True when the number fits the three blocks: 1 to 10 printable ASCII characters.
bool FitsOnTag(const QString& number);
// For each UID byte from the last to the first: two upper-case hexadecimal digits and a blank.
QString UidText(const QByteArray& uid);

} // namespace tagwriter
