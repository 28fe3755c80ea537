#include "serverlog.h"

#include <QMutex>
#include <cstdio>

namespace kegui::server {

void logLine(const QString& text) {
    static QMutex lock;
    // An account name may hold anything: one entry stays one line.
    QString clean = text;
    for (QChar& c : clean)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    const QByteArray line = clean.toUtf8() + '\n';
    const QMutexLocker locked(&lock);
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

} // namespace kegui::server
