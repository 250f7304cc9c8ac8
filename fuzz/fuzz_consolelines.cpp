#include "encoder/consolelineassembler.h"
#include "engine/progressparser.h"
#include "engine/entryrows.h"
#include "intake/probeparser.h"

#include <QLocale>
#include <cstdint>

// The encoder's console output as the runner takes it, in reads of a size the
// input's first byte picks, with every delivery read by both the progress
// reading of a conversion and the probe reading of an added file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype readSize = 1 + qsizetype(data[0] % 64) * 64;
    const QByteArray output(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);

    EntryRows rows;
    ProgressState conversion{rows.addEntry(QStringLiteral("/nowhere/clip.mp4")).VideoID};
    ProbeDetails probe;
    probe.VideoID = conversion.VideoID;
    probe.SourceExt = QStringLiteral("mp4");

    ConsoleLineAssembler assembler;
    const auto read = [&](const ConsoleLineAssembler::Deliveries &deliveries) {
        for (const ConsoleLineAssembler::Delivery &delivery : deliveries) {
            if (const auto reading = ProgressParser::read(conversion, delivery.line, delivery.worthLogging))
                rows.markRunning(conversion.VideoID, reading->percent, reading->remainingSeconds);
            ReadProbeDelivery(probe, delivery.line, delivery.startsOnNewLine);
        }
    };
    for (qsizetype from = 0; from < output.size(); from += readSize) {
        assembler.append(output.mid(from, readSize));
        while (assembler.hasPending())
            read(assembler.assembleNextChunk());
    }
    read(assembler.finish());
    FinishProbeOutput(probe);
    ProbeDetailsLine(probe, QLocale::c());
    return 0;
}
