#pragma once

#include <QString>

// Consoles for the fake encoder (tests/fakeencoder) that engine tests share.

// The console of a 10 s source converted in four updates, then its end and its output.
inline const QString ProgressScript = R"(err   Duration: 00:00:10.00, start: 0.000000, bitrate: 1205 kb/s\n
err     Stream #0:0: Video: h264 (High), yuv420p, 320x240, 25 fps, 25 tbr, 90k tbn\n
err frame=   50 fps= 50 q=28.0 size=     100kB time=00:00:02.00 bitrate= 409.6kbits/s\r
sleep 20
err frame=  100 fps= 50 q=28.0 size=     200kB time=00:00:04.00 bitrate= 409.6kbits/s\r
write converted
)";

// What the real encoder prints when a profile asks for a bit rate that its audio encoder refuses.
inline const QString RefusedBitrateScript = R"(err Input #0, avi, from 'a.mkv':\n
err   Duration: 00:00:01.10, start: 0.000000, bitrate: 299 kb/s\n
err Stream mapping:\n
err Press [q] to stop, [?] for help\n
err [mp2 @ 0x55ae582ef740] bitrate 448 is not allowed in mp2\n
err Error initializing output stream 0:1 -- Error while opening encoder for output stream #0:1 - maybe incorrect parameters such as bit_rate, rate, width or height\n
err Conversion failed!\n
exit 1
)";
