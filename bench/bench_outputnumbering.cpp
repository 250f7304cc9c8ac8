// Reserves the outputs of many sources of one name in one folder, as a list of
// same-named clips from many folders converted into one would: every output after
// the first takes a numbered name. Prints the time per count, so that the growth
// with the count shows (a search from _1 for each name grows with its square).
//   bench_outputnumbering [count ...]   (default 1000 2000 5000 10000)
#include "engine/outputreservations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << QString::fromLocal8Bit(argv[i]).toInt();
    if (counts.isEmpty())
        counts = {1000, 2000, 5000, 10000};
    for (int count : counts) {
        QTemporaryDir dir;
        if (!dir.isValid())
            return 1;
        const QString folder = dir.filePath(QStringLiteral("out"));
        OutputReservations outputs;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            if (outputs.reserve(folder, QStringLiteral("/videos/%1/clip.avi").arg(i), QStringLiteral(".mp4")).path.isEmpty())
                return 1;
        }
        std::printf("%6d same-named outputs reserved: %8.3f s\n", count, timer.nsecsElapsed() / 1e9);
    }
    return 0;
}
