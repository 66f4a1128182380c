// Collects the log records written while it lives; stderr stays quiet.
#pragma once

#include "core/logging.h"

#include <QStringList>
#include <vector>

namespace corvane::test {

class LogCapture {
public:
    LogCapture() {
        setStderrLogging(false);
        // The sink holds this object's address, which is why the destructor must remove it and why
        // copying is ruled out below.
        id_ = addLogSink([this](const LogRecord& r) { records.push_back(r); });
    }
    ~LogCapture() {
        removeLogSink(id_);
        setStderrLogging(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The level must match exactly, while the text may stand anywhere in the message.
    bool has(int level, const QString& text) const {
        for (const LogRecord& r : records)
            if (r.level == level && r.message.contains(text)) return true;
        return false;
    }
    QStringList messages() const {
        QStringList out;
        for (const LogRecord& r : records) out << r.message;
        return out;
    }

    std::vector<LogRecord> records;

private:
    int id_ = 0;
};

}  // namespace corvane::test
