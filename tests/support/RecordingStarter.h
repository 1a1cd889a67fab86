#pragma once
#include "platform/ProgramStarter.h"
#include <QSet>
#include <QStringList>

// Records every program start instead of starting anything; names in `missing` fail to start.
class RecordingStarter : public platform::ProgramStarter {
public:
    RecordingStarter() { platform::installProgramStarter(this); }
    ~RecordingStarter() override { platform::installProgramStarter(nullptr); }
    bool start(const QString& programFolder, const QString& name) override
    {
        if (missing.contains(name))
            return false;
        started << name;
        folders << programFolder;
        return true;
    }
    QStringList started;
    QStringList folders;
    QSet<QString> missing;
};
