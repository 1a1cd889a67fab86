// rfidsim: an RFID reader/writer on 127.0.0.1 for trying tagwriter without a reader. Commands on standard
// input, one a line: put <UID as 16 hex digits>, take, fail <block>|off, drop, slow <ms>, show, quit.
#include "RfidSimulator.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // Without an argument the port is 10777; an argument that does not parse gives 0 from toUInt,
    // which asks for any free port.
    quint16 port = 10777;
    if (argc > 1)
        port = static_cast<quint16>(QString::fromLocal8Bit(argv[1]).toUInt());
    rfidsim::RfidSimulator simulator(port);
    // isListening() is true only when the simulator holds a nonzero port.
    if (!simulator.isListening()) {
        std::fprintf(stderr, "rfidsim: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("rfidsim: listening on %s (put rfid.txt with this address into the data folder)\n",
                simulator.address().toUtf8().constData());
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        // Repeated spaces make no empty words, and a blank line gives an empty list and is
        // skipped.
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString command = words.at(0);
        // value(1) is an empty string when no argument is given, so a bare "fail" fails block 0
        // and a bare "slow" sets the delay to 0.
        const QString argument = words.value(1);
        // A "put" whose argument is not 16 characters falls through the chain and prints the usage
        // line.
        if (command == QLatin1String("put") && argument.size() == 16)
            simulator.putTag(rfidsim::uidFromText(argument));
        else if (command == QLatin1String("take"))
            simulator.takeTag();
        else if (command == QLatin1String("fail"))
            simulator.failBlock(argument == QLatin1String("off") ? -1 : argument.toInt());
        else if (command == QLatin1String("drop"))
            simulator.dropLinkOnNextRequest();
        else if (command == QLatin1String("slow"))
            simulator.setAnswerDelay(argument.toInt());
        else if (command == QLatin1String("quit"))
            break;
        else if (command != QLatin1String("show"))
            std::printf("commands: put <16 hex digits>, take, fail <block>|off, drop, slow <ms>, show, quit\n");
        // Every line that is not "quit", unknown ones included, ends by printing the state.
        if (simulator.hasTag()) {
            QByteArray uid = simulator.uid();
            // The UID is held least significant byte first, so reversing it prints it as "put"
            // takes it.
            std::reverse(uid.begin(), uid.end());
            // Only the first three blocks are shown, each up to its first zero byte.
            std::printf("tag %s: [%s][%s][%s]\n", uid.toHex().toUpper().constData(),
                        simulator.blockText(0).toLatin1().constData(), simulator.blockText(1).toLatin1().constData(),
                        simulator.blockText(2).toLatin1().constData());
        } else {
            std::printf("no tag; signals:");
            for (int code : simulator.signalCodes())
                std::printf(" %d", code);
            std::printf("\n");
        }
        // Flushing here lets a program reading through a pipe see each answer at once.
        std::fflush(stdout);
    }
    return 0;
}
