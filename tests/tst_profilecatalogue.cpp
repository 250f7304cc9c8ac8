/*
 * Checks a fixed table of ffmpeg profiles and the output formats that group them, first as data in
 * memory and then through a command line tool that prints the same tables. The table tests pin
 * sizes, order, ids and argument texts. The chooser tests check that lookups by format or profile
 * id lead back to those entries. The tool tests start the program as a child process and compare
 * its exit code and output, partly with literal lines and partly with the table itself. Because
 * positions and counts are written out as numbers, a new profile or format needs matching changes
 * in several tests.
 */
#include "encoder/chooseritem.h"
#include "encoder/ffmpegprofiles.h"
#include "encoder/outputformats.h"
#include "encoder/profileparams.h"
#include "support/failonprocessleftrunning.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {
// Keeps the order of the items, so comparing the result with an id list checks the order of a
// chooser as well as its contents.
QList<int> Keys(const QList<ChooserItem> &items)
{
    QList<int> keys;
    for (const ChooserItem &item : items)
        keys.append(item.key);
    return keys;
}

// Both ends are included: Range(121, 130) gives ten ids and Range(5, 5) would give one. If first
// is greater than last, the list is empty.
QList<int> Range(int first, int last)
{
    QList<int> ids;
    for (int id = first; id <= last; ++id)
        ids.append(id);
    return ids;
}

// Accepts bytes 32 to 126 only, so tabs and line breaks fail too; a tab inside a name or an
// argument text would split a field in the tab-separated listing that toolListsProfiles reads.
// Empty text passes, which is why tableShape also checks the first character.
bool IsPlainAscii(const QByteArray &text)
{
    // Bytes above 127 fail whether char is signed or not: a signed one is negative and so below
    // 32, an unsigned one is not below 127.
    return std::all_of(text.cbegin(), text.cend(), [](char c) { return c >= 32 && c < 127; });
}

// PROGRAM_DIR has to be a macro that expands to a string literal, because it is joined with the
// file name at compile time.
const QString ConvertTool = QStringLiteral(PROGRAM_DIR "/orvanta-convert");
}

// QtTest runs the private slots as tests in the order they are declared. A slot whose name ends in
// _data is not a test but fills the rows for the slot of the same name, so the two must be renamed
// together.
class TestProfileCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tableShape();
    void tableOrder();
    void formats_data();
    void formats();
    void formatChooserItems();
    void profileRecords_data();
    void profileRecords();
    void paramsForSource_data();
    void paramsForSource();
    void leadingSpaceOnlyOnWmvProfiles();
    void genptsOnlyInOneProfile();
    void profilesWithoutContainerOption();
    void newerProfilesChooseTheirStreams();
    void profileIndexByID_data();
    void profileIndexByID();

    void chooserFill_data();
    void chooserFill();
    void chooserListsMp4H264ProfilesFirst();
    void chooserForUnknownFormatIsEmpty_data();
    void chooserForUnknownFormatIsEmpty();

    void toolListsFormats();
    void toolListsProfiles();
    void toolPrintsHelp();
    void toolRejectsBadArguments_data();
    void toolRejectsBadArguments();

private:
    // Result of one run of the tool, with standard output and standard error kept apart so that
    // tests can require one of them to be empty.
    struct ToolRun
    {
        // Stays -1 when the tool did not start, crashed or ran out of time. The tests expect 0 or
        // 2, so such a run fails at their exit code comparison.
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };
    ToolRun runTool(const QStringList &arguments);
};

// QtTest calls this before each test function and again before each data row, so a process left
// from earlier is noticed before the next case begins.
void TestProfileCatalogue::init()
{
    FailOnProcessLeftRunning();
}

// Runs after each test function or row, also when that one failed, which ties a leftover process
// to the case that started it.
void TestProfileCatalogue::cleanup()
{
    FailOnProcessLeftRunning();
}

// Checks every entry by itself: unique id, id range, known format and well-formed texts. The order
// of the entries is left to tableOrder.
void TestProfileCatalogue::tableShape()
{
    // The total is 133 old profiles plus 14 newer ones. A new profile changes this number, and
    // with it the counts in formats_data, the ids in chooserFill_data and the line count in
    // toolListsProfiles.
    QCOMPARE(int(FFMPEG_Profiles.size()), 147);
    QCOMPARE(LegacyProfileCount, 133);
    QSet<int> ids;
    // The index matters as well as the entry, since the position relative to LegacyProfileCount
    // decides which id range applies: index 132 is still an old profile, index 133 the first newer
    // one.
    for (int index = 0; index < int(FFMPEG_Profiles.size()); ++index) {
        const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[index];
        const QByteArray where = "profile " + QByteArray::number(profile.ProfileID);
        QVERIFY2(!ids.contains(profile.ProfileID), where + " is listed twice");
        ids.insert(profile.ProfileID);
        // The old ids keep their places; the newer ones follow them and use ids of their own.
        if (index < LegacyProfileCount)
            QVERIFY2((profile.ProfileID >= 1 && profile.ProfileID <= 169)
                         || (profile.ProfileID >= 880 && profile.ProfileID <= 883),
                     where);
        else
            QVERIFY2(profile.ProfileID >= 200 && profile.ProfileID < 880, where);
        // Profiles are found through their format, so one with an unknown FormatID would belong to
        // no entry of OutputFormats.
        QVERIFY2(OutputFormatIndexByID(profile.FormatID) >= 0, where + " has an unknown format");
        QVERIFY2(IsPlainAscii(profile.Name) && *profile.Name, where);
        QVERIFY2(IsPlainAscii(profile.paramsText().toUtf8()) && *profile.Params, where);
        QVERIFY2(QByteArray(profile.Extension).startsWith('.'), where);
        // Only a space at the end is refused. A space at the start is legal, and
        // leadingSpaceOnlyOnWmvProfiles says which profiles have one.
        QVERIFY2(!profile.paramsText().endsWith(u' '), where + " has a trailing space");
    }
}

void TestProfileCatalogue::tableOrder()
{
    // A format's profiles stand together, so the chooser shows them in table order.
    QSet<int> closedFormats;
    // No format has the id -1, so the first profile always counts as a change of format, and
    // closing -1 at that point does no harm.
    int previousFormat = -1;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        if (profile.FormatID != previousFormat) {
            // A format is closed as soon as another one follows it. With formats 8, 9, 8 in a row,
            // the second 8 is found in closedFormats and the check fails.
            QVERIFY2(!closedFormats.contains(profile.FormatID),
                     QByteArray::number(profile.ProfileID) + " stands apart from its format");
            closedFormats.insert(previousFormat);
            previousFormat = profile.FormatID;
        }
    }

    // The ids ascend, apart from 880-883 directly before 71.
    const int first = ProfileIndexByID(880);
    QCOMPARE(ProfileIndexByID(883), first + 3);
    QCOMPARE(ProfileIndexByID(71), first + 4);
    QCOMPARE(ProfileIndexByID(67), first - 1);
    int previousId = 0;
    for (int index = 0; index < int(FFMPEG_Profiles.size()); ++index) {
        // The four ids from 880 on are left out of the comparison and do not touch previousId. It
        // is therefore still 67 when 71 is reached, and the ascent holds.
        if (index >= first && index < first + 4)
            continue;
        QVERIFY2(FFMPEG_Profiles[index].ProfileID > previousId, QByteArray::number(index));
        previousId = FFMPEG_Profiles[index].ProfileID;
    }
}

// One row for each output format, in the order of OutputFormats. That order is not by id: MP3 with
// id 12 stands before AC3 with id 11. The profile counts of the first 17 rows add up to 133, those
// of the other eight to 14.
void TestProfileCatalogue::formats_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("formatID");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("profileCount");
    QTest::addColumn<int>("defaultProfile");
    QTest::addColumn<QStringList>("extensions");
    QTest::newRow("AVI") << 0 << 1 << "AVI" << 10 << 1 << QStringList{".avi"};
    QTest::newRow("iPad") << 1 << 4 << "iPad" << 3 << 31 << QStringList{".mp4"};
    QTest::newRow("iPhone") << 2 << 5 << "iPhone" << 7 << 41 << QStringList{".mp4"};
    QTest::newRow("iPod") << 3 << 6 << "iPod" << 7 << 51 << QStringList{".mp4"};
    QTest::newRow("MP4") << 4 << 8 << "MP4" << 14 << 880 << QStringList{".mp4"};
    QTest::newRow("MKV") << 5 << 9 << "MKV" << 10 << 81 << QStringList{".mkv"};
    QTest::newRow("MP3") << 6 << 12 << "MP3" << 5 << 111 << QStringList{".mp3"};
    QTest::newRow("AC3") << 7 << 11 << "AC3" << 2 << 101 << QStringList{".ac3"};
    QTest::newRow("XviD") << 8 << 10 << "XviD" << 5 << 91 << QStringList{".avi"};
    QTest::newRow("WMV") << 9 << 13 << "WMV" << 10 << 121 << QStringList{".wmv"};
    QTest::newRow("FLV") << 10 << 14 << "FLV" << 10 << 131 << QStringList{".flv"};
    QTest::newRow("ASF") << 11 << 2 << "ASF" << 10 << 11 << QStringList{".asf"};
    QTest::newRow("DVD") << 12 << 17 << "DVD" << 9 << 161 << QStringList{".mpg"};
    // The ten profiles of this format use three different extensions, so the column is a list and
    // is compared as a set.
    QTest::newRow("XBOX 360") << 13 << 15 << "XBOX 360" << 10 << 141
                              << QStringList{".avi", ".mp4", ".wmv"};
    QTest::newRow("Sony PS3") << 14 << 16 << "Sony PS3" << 10 << 151
                              << QStringList{".mp4", ".wmv"};
    QTest::newRow("Apple TV") << 15 << 3 << "Apple TV" << 4 << 21 << QStringList{".mp4"};
    QTest::newRow("Apple Audio") << 16 << 7 << "Apple Audio" << 7 << 61
                                 << QStringList{".m4b", ".mp3"};
    QTest::newRow("WebM") << 17 << 200 << "WebM" << 4 << 200 << QStringList{".webm"};
    QTest::newRow("MP4 HEVC") << 18 << 210 << "MP4 HEVC" << 3 << 210 << QStringList{".mp4"};
    QTest::newRow("MKV AV1") << 19 << 220 << "MKV AV1" << 1 << 220 << QStringList{".mkv"};
    QTest::newRow("As source") << 20 << 270 << "As source" << 2 << 270
                               << QStringList{".mp4", ".mkv"};
    QTest::newRow("FLAC") << 21 << 230 << "FLAC" << 1 << 230 << QStringList{".flac"};
    QTest::newRow("Opus") << 22 << 240 << "Opus" << 1 << 240 << QStringList{".opus"};
    QTest::newRow("WAV") << 23 << 250 << "WAV" << 1 << 250 << QStringList{".wav"};
    QTest::newRow("M4A") << 24 << 260 << "M4A" << 1 << 260 << QStringList{".m4a"};
}

// Checks a format from two sides: its own record at the expected position, and the profiles in the
// other table that refer to it by FormatID.
void TestProfileCatalogue::formats()
{
    QFETCH(int, position);
    QFETCH(int, formatID);
    QFETCH(QString, label);
    QFETCH(int, profileCount);
    QFETCH(int, defaultProfile);
    QFETCH(QStringList, extensions);

    QCOMPARE(int(OutputFormats.size()), 25);
    QCOMPARE(LegacyFormatCount, 17);
    const OutputFormat &format = OutputFormats[position];
    QCOMPARE(format.FormatID, formatID);
    QCOMPARE(format.labelText(), label);
    QCOMPARE(format.DefaultProfileID, defaultProfile);
    // The lookup by id must lead back to the position the record was read from, so the two ways of
    // reaching a format agree.
    QCOMPARE(OutputFormatIndexByID(formatID), position);

    QList<int> ids;
    QSet<QString> seenExtensions;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        if (profile.FormatID == formatID) {
            ids.append(profile.ProfileID);
            seenExtensions.insert(profile.extensionText());
        }
    }
    QCOMPARE(ids.size(), profileCount);
    // The default profile has to be the first one of its format in table order. The size
    // comparison above comes first because first() needs a list that is not empty, and every row
    // expects at least one profile.
    QCOMPARE(ids.first(), defaultProfile);
    // Comparing sets leaves out order and repeats, so ten profiles that all end in .avi match a
    // list with that one entry.
    QCOMPARE(seenExtensions, QSet<QString>(extensions.cbegin(), extensions.cend()));
}

// Joins key and label into one text per item, so a single comparison covers ids, labels, order and
// number of items, and a failure shows readable text.
void TestProfileCatalogue::formatChooserItems()
{
    QStringList texts;
    for (const ChooserItem &item : FormatChooserItems())
        texts.append(QString::number(item.key) + u'=' + item.label);
    QCOMPARE(texts, (QStringList{"1=AVI", "4=iPad", "5=iPhone", "6=iPod", "8=MP4", "9=MKV",
                                 "12=MP3", "11=AC3", "10=XviD", "13=WMV", "14=FLV", "2=ASF",
                                 "17=DVD", "15=XBOX 360", "16=Sony PS3", "3=Apple TV",
                                 "7=Apple Audio", "200=WebM", "210=MP4 HEVC", "220=MKV AV1",
                                 "270=As source", "230=FLAC", "240=Opus", "250=WAV", "260=M4A"}));
    // Ids that no format uses give -1 and not a position; 18 is the first id after the old
    // formats, which end at 17.
    QCOMPARE(OutputFormatIndexByID(0), -1);
    QCOMPARE(OutputFormatIndexByID(18), -1);
}

// Complete records written out by hand and compared character by character. The rows pick one
// example of each peculiarity in the table, so a careless edit to the argument texts shows up
// here.
void TestProfileCatalogue::profileRecords_data()
{
    QTest::addColumn<int>("profileID");
    QTest::addColumn<int>("formatID");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("params");
    QTest::addColumn<QString>("extension");

    QTest::newRow("frame-size family member") << 3 << 1
                                              << "AVI Standard-Screen 576x384 [AVI H.264, 576x384, MP3]"
                                              << "-vcodec libx264 -r 29.97 -s 576x384 -b 1500000 -acodec libmp3lame -ab 128000 -ar 48000 -ac 2 -f avi"
                                              << ".avi";
    // Extension and container option differ on purpose in this record: the file is named .m4b
    // while -f asks for mp4.
    QTest::newRow("audio book") << 61 << 7 << "Apple Audio Book [M4B, 256 kbps, MP3]"
                                << "-strict experimental -ss 0.00 -vn -acodec libmp3lame -ab 256000 -ar 48000 -ac 2 -f mp4"
                                << ".m4b";
    QTest::newRow("Apple Audio as mp3") << 67 << 7 << "Apple Audio Low Quality [MP3, 96 kbps]"
                                        << "-strict experimental -ss 0.00 -vn -acodec libmp3lame -ab 96000 -ar 22050 -ac 2 -f mp3"
                                        << ".mp3";
    QTest::newRow("MP4 copy") << 880 << 8 << "MP4 H.264 Video [Same Quality and frame size]"
                              << "-strict experimental -vcodec copy -c:a aac -aq 200 -ac 2 -f mp4"
                              << ".mp4";
    // The argument text is built from adjacent literals. Each piece except the last must end with
    // a space, or the last option of one line would run into the first of the next.
    QTest::newRow("MP4 long arguments") << 881 << 8
                                        << "MP4 H.264 Video [High Quality, same frame size]"
                                        << "-strict experimental -crf 15.0 -map 0:V:0? -map 0:a:0? -vcodec libx264 -c:a aac -ar 48000 -ac 2 -ab 192k "
                                           "-coder 1 -flags +loop -cmp chroma -partitions +parti4x4+partp8x8+partb8x8 "
                                           "-me_method hex -subq 6 -me_range 16 -g 250 -keyint_min 25 -sc_threshold 40 "
                                           "-i_qfactor 0.71 -b_strategy 1 -qcomp 0.6 -qmin 0 -qmax 69 -qdiff 4 -bf 8 -refs 16 "
                                           "-direct-pred 3 -trellis 2 -b-pyramid normal -mixed-refs 1 -weightb 1 -8x8dct 1 "
                                           "-fast-pskip 1 -wpredp 2 -rc-lookahead 60 -threads 0"
                                        << ".mp4";
    // In ffmpeg's stream specifiers the capital V leaves out attached pictures such as cover art,
    // and the question mark makes a mapping optional, so a source without sound does not stop the
    // conversion.
    QTest::newRow("MP4 MPEG4 names its encoder") << 71 << 8 << "MP4 MPEG4 [Same Quality and frame size]"
                                                 << "-map 0:V:0? -map 0:a:0? -vcodec mpeg4 -qscale 0 -ac 2 -f mp4"
                                                 << ".mp4";
    QTest::newRow("MP3 quality for audio") << 111 << 12 << "MP3 audio file [Same Quality]"
                                           << "-q:a 0 -vn -f mp3"
                                           << ".mp3";
    // The H.264 profile and level differ by device: main at 3.1 here, baseline at 3.0 in the
    // iPhone row below.
    QTest::newRow("Main profile for Apple TV") << 23 << 3 << "Apple TV [MP4 H.264, 720x480, AAC]"
                                               << "-strict experimental -ss 0.00 -map 0:V:0? -map 0:a:0? -vcodec libx264 -profile:v main -level 3.1 -pix_fmt yuv420p -r 29.97 -s 720x480 -b 4000000 -c:a aac -ab 128000 -ar 48000 -ac 2 -f mp4"
                                               << ".mp4";
    QTest::newRow("Baseline profile for iPhone") << 43 << 5 << "Apple iPhone [MP4 H.264, 480x320, AAC]"
                                                 << "-strict experimental -ss 0.00 -map 0:V:0? -map 0:a:0? -vcodec libx264 -profile:v baseline -level 3.0 -pix_fmt yuv420p -r 29.97 -s 480x320 -b 1000000 -c:a aac -ab 128000 -ar 44100 -ac 2 -f mp4"
                                                 << ".mp4";
    // Has the same codec and frame size as Xbox profile 148 further down, but no -vtag option,
    // which 148 has at its end.
    QTest::newRow("PS3 DivX without a tag") << 154 << 16 << "Sony PlayStation 3 [MP4 DIVX, 1280x720, MP3]"
                                            << "-ss 0.00 -map 0:V:0? -map 0:a:0? -vcodec mpeg4 -r 29.97 -s 1280x720 -b 5000000 -acodec libmp3lame -ab 128000 -ar 44100 -ac 2 -f mp4"
                                            << ".mp4";
    QTest::newRow("MP4 MPEG typo kept") << 79 << 8 << "MP4 512x288 [MP4 MPEG, 512x288, AAC]"
                                        << "-strict experimental -map 0:V:0? -map 0:a:0? -vcodec mpeg4 -r 29.97 -s 512x288 -b 1500000 -c:a aac -ab 128000 -ar 48000 -ac 2 -f mp4"
                                        << ".mp4";
    QTest::newRow("genpts") << 81 << 9 << "MKV Video [Same Quality and frame size]"
                            << "-fflags genpts -vcodec copy -acodec copy -f matroska"
                            << ".mkv";
    QTest::newRow("WMV leading space") << 121 << 13 << "WMV Video [Same Quality and frame size]"
                                       << " -vcodec wmv2 -acodec wmav2 -ac 2 -qscale 0"
                                       << ".wmv";
    QTest::newRow("WMV family") << 130 << 13 << "WMV Wide-Screen 320x180 [WMV, 320x180, WMA]"
                                << " -vcodec wmv2 -r 29.97 -s 320x180 -b 1500000 -acodec wmav2 -ab 256000 -ar 48000 -ac 2"
                                << ".wmv";
    // The semicolon in the name is part of the stored text and has to match as it stands.
    QTest::newRow("FLV semicolon") << 136 << 14 << "FLV Wide-Screen 1920x1080 [FLV; 1920x1080, MP3]"
                                   << "-vcodec flv -r 29.97 -s 1920x1080 -b 1500000 -acodec libmp3lame -ab 128000 -ar 44100 -ac 2 -f flv"
                                   << ".flv";
    QTest::newRow("Xbox wmv") << 142 << 15 << "Microsoft Xbox 360 [WMV, 720x480, WMA]"
                              << "-ss 0.00 -vcodec wmv2 -r 29.97 -s 720x480 -b 2000000 -acodec wmav1 -ab 128000 -ar 44100 -ac 2"
                              << ".wmv";
    QTest::newRow("Xbox avi") << 148 << 15 << "Microsoft Xbox 360 [AVI DivX, 1280x720, MP3]"
                              << "-ss 0.00 -vcodec mpeg4 -r 29.97 -s 1280x720 -b 5000000 -acodec libmp3lame -ab 128000 -ar 44100 -ac 2 -f avi -vtag DX50"
                              << ".avi";
    // Bit rates are compared as text, so 1500k here is not interchangeable with the 1500000
    // written in other records.
    QTest::newRow("PS3 last") << 160 << 16 << "Sony PlayStation 3 HQ [MP4 DIVX, 640x480, AAC]"
                              << "-strict experimental -map 0:V:0? -map 0:a:0? -vcodec libxvid -s 640x480 -r 29.97 -b 1500k -aspect 4:3 -c:a aac -ac 2 -ar 24000 -ab 64k"
                              << ".mp4";
    // For libvpx-vp9, -b:v 0 next to -crf selects constant quality without a target bit rate.
    // scale=-2:720 fixes the height and derives an even width: a 1920x1080 source becomes
    // 1280x720, a 1440x1080 one 960x720.
    QTest::newRow("WebM at a height") << 202 << 200 << "WebM 720p [VP9, 720p, Opus]"
                                      << "-map 0:V:0? -map 0:a:0? -c:v libvpx-vp9 -crf 31 -b:v 0 -row-mt 1 -deadline good -cpu-used 4 -pix_fmt yuv420p -vf scale=-2:720 -c:a libopus -b:a 128k -ac 2 -ar 48000 -f webm"
                                      << ".webm";
    // The scale expression cuts both sides down to even numbers, since yuv420p halves the colour
    // planes in both directions: 853x480 becomes 852x480. The hvc1 tag is the form of HEVC in MP4
    // that Apple players accept.
    QTest::newRow("HEVC tagged for players") << 210 << 210 << "MP4 HEVC Video [H.265, same frame size, AAC]"
                                             << "-map 0:V:0? -map 0:a:0? -c:v libx265 -preset medium -crf 26 -pix_fmt yuv420p -tag:v hvc1 -vf scale=trunc(iw/2)*2:trunc(ih/2)*2 -c:a aac -b:a 160k -ac 2 -movflags +faststart -f mp4"
                                             << ".mp4";
    QTest::newRow("FLAC") << 230 << 230 << "FLAC audio file [Lossless]"
                          << "-map 0:a:0? -vn -c:a flac -f flac"
                          << ".flac";
    QTest::newRow("last of the old records") << 169 << 17 << "VCD PAL [MPG MPEG2, Same Quality, AC3]"
                                             << "-qscale 0 -vcodec mpeg2video -acodec ac3 -ac 2 -ab 224000 -ar 44100 -target pal-vcd"
                                             << ".mpg";
}

void TestProfileCatalogue::profileRecords()
{
    QFETCH(int, profileID);
    QFETCH(int, formatID);
    QFETCH(QString, name);
    QFETCH(QString, params);
    QFETCH(QString, extension);

    const int index = ProfileIndexByID(profileID);
    // An id that is not found gives -1, which must not reach the table as an index.
    QVERIFY(index >= 0);
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[index];
    QCOMPARE(profile.FormatID, formatID);
    QCOMPARE(profile.nameText(), name);
    QCOMPARE(profile.paramsText(), params);
    QCOMPARE(profile.extensionText(), extension);
}

void TestProfileCatalogue::leadingSpaceOnlyOnWmvProfiles()
{
    // The command line shows two spaces before these arguments; the space must survive.
    QList<int> spaced;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        const QString params = profile.paramsText();
        if (params.startsWith(u' ')) {
            spaced.append(profile.ProfileID);
            // The space after wmv2 in the pattern makes sure the codec name ends there, so a
            // longer name beginning with wmv2 would not pass.
            QVERIFY2(params.startsWith(QLatin1String(" -vcodec wmv2 ")), qPrintable(params));
        }
    }
    // Also compares order and completeness: every one of the ten WMV profiles must have the space,
    // and no other profile may.
    QCOMPARE(spaced, Range(121, 130));
}

void TestProfileCatalogue::genptsOnlyInOneProfile()
{
    // The conversion command adds "-fflags genpts" before the input for exactly this profile.
    QList<int> withGenpts;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        if (profile.paramsText().contains(QLatin1String("-fflags genpts")))
            withGenpts.append(profile.ProfileID);
    }
    // The braces make a list with the single element 81; round brackets would make a list of 81
    // elements.
    QCOMPARE(withGenpts, QList<int>{81});
}

void TestProfileCatalogue::profilesWithoutContainerOption()
{
    // Without -f or -target the encoder picks the container from the output extension,
    // so these profiles depend on their Extension being right.
    QList<int> withoutContainer;
    for (const TFFMPEG_Params_2 &profile : FFMPEG_Profiles) {
        // The text is split into whole options because a plain search for -f would also hit -flags
        // or -fast-pskip in profile 881 and wrongly count it as naming a container. Skipping empty
        // parts drops the one that the leading space of the WMV profiles would leave.
        const QStringList tokens = profile.paramsText().split(u' ', Qt::SkipEmptyParts);
        if (!tokens.contains(QLatin1String("-f")) && !tokens.contains(QLatin1String("-target")))
            withoutContainer.append(profile.ProfileID);
    }
    // The ids are in table order, not numeric order: 881 to 883 belong to MP4, which stands before
    // WMV in the table. That makes 20 profiles in all.
    const QList<int> expected = Range(881, 883) + Range(121, 130) + Range(141, 143)
                                + Range(155, 157) + QList<int>{160};
    QCOMPARE(withoutContainer, expected);
}

void TestProfileCatalogue::newerProfilesChooseTheirStreams()
{
    // A source may hold a cover picture, several soundtracks, subtitles and attachments:
    // the newer profiles take only the first real video and the first audio, name their
    // encoders and their container, and never leave the pixel format to the source.
    for (int index = LegacyProfileCount; index < int(FFMPEG_Profiles.size()); ++index) {
        const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[index];
        const QString params = profile.paramsText();
        const QStringList tokens = params.split(u' ', Qt::SkipEmptyParts);
        const QByteArray where = QByteArray::number(profile.ProfileID) + ": " + params.toLatin1();
        QVERIFY2(tokens.contains(QLatin1String("-f")), where);
        QVERIFY2(tokens.contains(QLatin1String("-c:a")), where);
        // A profile with -vn maps the sound alone and needs one -map; any other maps one video and
        // one audio stream and needs two.
        QCOMPARE(tokens.count(QLatin1String("-map")), tokens.contains(QLatin1String("-vn")) ? 1 : 2);
        if (tokens.contains(QLatin1String("-vn"))) {
            // The trailing space in the pattern ends the -vn option, and the fixed start means
            // that the stream choice comes before all encoder options.
            QVERIFY2(params.startsWith(QLatin1String("-map 0:a:0? -vn ")), where);
            QVERIFY2(!tokens.contains(QLatin1String("-c:v")), where);
        } else {
            QVERIFY2(params.startsWith(QLatin1String("-map 0:V:0? -map 0:a:0? ")), where);
            QVERIFY2(tokens.contains(QLatin1String("-c:v")), where);
            // With a space on both sides this matches the complete option and value, so a format
            // such as yuv420p10le would not pass.
            QVERIFY2(params.contains(QLatin1String(" -pix_fmt yuv420p ")), where);
            // A size is a height whose width follows the source's shape, rounded to even.
            const qsizetype filter = tokens.indexOf(QLatin1String("-vf"));
            // indexOf gives -1 when there is no -vf. Index 0 cannot occur either, because the text
            // has just been shown to start with -map.
            QVERIFY2(filter > 0, where);
            // value() returns an empty string when -vf is the last token, so the check below fails
            // with a message where at() would run past the end of the list.
            const QString scale = tokens.value(filter + 1);
            // Two forms are allowed: the source size cut to even numbers, or a fixed height with
            // the width computed. The anchors keep anything else out of the filter, so
            // scale=-2:720,fps=30 would be refused.
            QVERIFY2(scale == QLatin1String("scale=trunc(iw/2)*2:trunc(ih/2)*2")
                         || QRegularExpression(QStringLiteral("^scale=-2:\\d+$")).match(scale).hasMatch(),
                     where);
            // Old profiles such as 3 force 29.97 frames and a fixed size like 576x384. Newer ones
            // leave the frame rate to the source, and only the scale filter may set the size.
            QVERIFY2(!tokens.contains(QLatin1String("-r")) && !tokens.contains(QLatin1String("-s")), where);
        }
    }
}

// The positions follow from the gaps in the ids. Ids 1 to 24 have no gap, so 24 is at 23; the next
// id is 31 and takes 24. The rows with -1 probe ids just outside a group, such as 204 after 203
// and 879 before 880.
void TestProfileCatalogue::profileIndexByID_data()
{
    QTest::addColumn<int>("profileID");
    QTest::addColumn<int>("expectedIndex");
    QTest::newRow("first") << 1 << 0;
    QTest::newRow("before a gap") << 24 << 23;
    QTest::newRow("after a gap") << 31 << 24;
    QTest::newRow("head of MP4") << 880 << 48;
    QTest::newRow("last of the H.264 four") << 883 << 51;
    QTest::newRow("after the H.264 four") << 71 << 52;
    QTest::newRow("last of the old ones") << 169 << 132;
    QTest::newRow("first of the newer ones") << 200 << 133;
    QTest::newRow("last") << 271 << 146;
    QTest::newRow("between the groups") << 204 << -1;
    QTest::newRow("zero") << 0 << -1;
    QTest::newRow("negative") << -1 << -1;
    QTest::newRow("in a gap") << 25 << -1;
    QTest::newRow("past the ids") << 170 << -1;
    QTest::newRow("below 880") << 879 << -1;
    QTest::newRow("above 883") << 884 << -1;
}

void TestProfileCatalogue::profileIndexByID()
{
    QFETCH(int, profileID);
    QFETCH(int, expectedIndex);
    QCOMPARE(ProfileIndexByID(profileID), expectedIndex);
    // The way back from position to id is checked only for ids that exist, since -1 is no valid
    // index.
    if (expectedIndex >= 0)
        QCOMPARE(FFMPEG_Profiles[expectedIndex].ProfileID, profileID);
}

// Lists the profiles each format must offer, in table order. The rows go by ascending format id,
// unlike formats_data, which follows the order on display.
void TestProfileCatalogue::chooserFill_data()
{
    QTest::addColumn<int>("formatID");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("AVI") << 1 << Range(1, 10);
    QTest::newRow("ASF") << 2 << Range(11, 20);
    QTest::newRow("Apple TV") << 3 << Range(21, 24);
    QTest::newRow("iPad") << 4 << Range(31, 33);
    QTest::newRow("iPhone") << 5 << Range(41, 47);
    QTest::newRow("iPod") << 6 << Range(51, 57);
    QTest::newRow("Apple Audio") << 7 << Range(61, 67);
    // The ids 880 to 883 come first although they are the highest, because the chooser follows the
    // table and not the numbers.
    QTest::newRow("MP4") << 8 << Range(880, 883) + Range(71, 80);
    QTest::newRow("MKV") << 9 << Range(81, 90);
    QTest::newRow("XviD") << 10 << Range(91, 95);
    QTest::newRow("AC3") << 11 << Range(101, 102);
    QTest::newRow("MP3") << 12 << Range(111, 115);
    QTest::newRow("WMV") << 13 << Range(121, 130);
    QTest::newRow("FLV") << 14 << Range(131, 140);
    QTest::newRow("XBOX 360") << 15 << Range(141, 150);
    QTest::newRow("Sony PS3") << 16 << Range(151, 160);
    QTest::newRow("DVD") << 17 << Range(161, 169);
    QTest::newRow("WebM") << 200 << Range(200, 203);
    QTest::newRow("MP4 HEVC") << 210 << Range(210, 212);
    QTest::newRow("MKV AV1") << 220 << QList<int>{220};
    QTest::newRow("FLAC") << 230 << QList<int>{230};
    QTest::newRow("Opus") << 240 << QList<int>{240};
    QTest::newRow("WAV") << 250 << QList<int>{250};
    QTest::newRow("M4A") << 260 << QList<int>{260};
    QTest::newRow("As source") << 270 << Range(270, 271);
}

void TestProfileCatalogue::chooserFill()
{
    QFETCH(int, formatID);
    QFETCH(QList<int>, ids);

    const QList<ChooserItem> items = ProfileChooserItems(formatID);
    // Comes before the other checks for a reason: once the keys equal the expected ids, the
    // lookups below work on ids that are known to be in the table.
    QCOMPARE(Keys(items), ids);
    // The first profile listed is the one the chooser opens on.
    QCOMPARE(ids.first(), OutputFormats[OutputFormatIndexByID(formatID)].DefaultProfileID);
    for (const ChooserItem &item : items)
        QCOMPARE(item.label, FFMPEG_Profiles[ProfileIndexByID(item.key)].nameText());
}
// chooserFill takes its expected labels from the table itself, so a changed name would go
// unnoticed there. Here two labels are written out. Item 4 is profile 71 because the four ids from
// 880 on fill places 0 to 3.
void TestProfileCatalogue::chooserListsMp4H264ProfilesFirst()
{
    const QList<ChooserItem> items = ProfileChooserItems(8);
    QCOMPARE(items.first(), (ChooserItem{880, QStringLiteral("MP4 H.264 Video [Same Quality and frame size]")}));
    QCOMPARE(items.at(4), (ChooserItem{71, QStringLiteral("MP4 MPEG4 [Same Quality and frame size]")}));
}
void TestProfileCatalogue::chooserForUnknownFormatIsEmpty_data()
{
    QTest::addColumn<int>("formatID");
    QTest::newRow("zero") << 0;
    QTest::newRow("past the ids") << 18;
    QTest::newRow("negative") << -1;
}

// An unknown format must give an empty list and not fall back to another format or to all
// profiles.
void TestProfileCatalogue::chooserForUnknownFormatIsEmpty()
{
    QFETCH(int, formatID);
    QVERIFY(ProfileChooserItems(formatID).isEmpty());
}
// Runs the tool to its end and collects what it wrote. Failure is not reported here but shows in
// the default exit code of the returned run.
TestProfileCatalogue::ToolRun TestProfileCatalogue::runTool(const QStringList &arguments)
{
    QProcess tool;
    // start() returns before the program is running. A missing or unusable program therefore shows
    // up as a failed wait in the next condition.
    tool.start(ConvertTool, arguments);
    ToolRun run;
    // Waits up to 30 seconds. The exit status is checked as well because the exit code of a
    // crashed process has no meaning.
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit) {
        tool.kill();
        // kill() only asks for the end of the process. The second wait lets it really finish
        // before tool is destroyed and before cleanup() looks for processes left running.
        tool.waitForFinished();
        return run;
    }
    run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    run.err = tool.readAllStandardError();
    return run;
}

void TestProfileCatalogue::toolListsFormats()
{
    const ToolRun run = runTool({"--list-formats"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.endsWith('\n'));
    // The last line break is cut off first, as split would otherwise add an empty 26th line. The
    // check above also makes sure there is a character to cut.
    const QList<QByteArray> lines = run.out.chopped(1).split('\n');
    QCOMPARE(lines.size(), 25);
    QCOMPARE(lines.first(), QByteArray("1\tAVI\t1"));
    QCOMPARE(lines.at(4), QByteArray("8\tMP4\t880"));
    QCOMPARE(lines.at(13), QByteArray("15\tXBOX 360\t141"));
    QCOMPARE(lines.at(16), QByteArray("7\tApple Audio\t61"));
    QCOMPARE(lines.at(17), QByteArray("200\tWebM\t200"));
    QCOMPARE(lines.last(), QByteArray("260\tM4A\t260"));
}

void TestProfileCatalogue::toolListsProfiles()
{
    const ToolRun run = runTool({"--list-profiles"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.err, QByteArray());
    QVERIFY(run.out.endsWith('\n'));
    // Lines must end in a bare line feed on every platform; a carriage return would otherwise
    // become part of the extension, the last field.
    QVERIFY(!run.out.contains('\r'));
    const QList<QByteArray> lines = run.out.chopped(1).split('\n');
    QCOMPARE(lines.size(), 147);
    // The fields are profile id, format id, name, arguments and extension, separated by tabs.
    QCOMPARE(lines.first(), QByteArray("1\t1\tAVI Video [Same Quality and frame size]\t"
                                       "-qscale 0 -ac 2 -f avi\t.avi"));
    QCOMPARE(lines.at(48), QByteArray("880\t8\tMP4 H.264 Video [Same Quality and frame size]\t"
                                      "-strict experimental -vcodec copy -c:a aac -aq 200 -ac 2 -f mp4\t.mp4"));
    // After the tab stands the leading space of the WMV arguments, which the tool must print and
    // not trim.
    QCOMPARE(lines.at(ProfileIndexByID(121)),
             QByteArray("121\t13\tWMV Video [Same Quality and frame size]\t"
                        " -vcodec wmv2 -acodec wmav2 -ac 2 -qscale 0\t.wmv"));
    QCOMPARE(lines.at(LegacyProfileCount - 1), QByteArray("169\t17\tVCD PAL [MPG MPEG2, Same Quality, AC3]\t"
                                                          "-qscale 0 -vcodec mpeg2video -acodec ac3 -ac 2 -ab 224000 "
                                                          "-ar 44100 -target pal-vcd\t.mpg"));
    // Only the arguments come from the table here; ids, name and extension are written out, so a
    // shift at the start of the newer block is still noticed.
    QCOMPARE(lines.at(LegacyProfileCount), QByteArray("200\t200\tWebM Video [VP9, same frame size, Opus]\t")
                                               + FFMPEG_Profiles[LegacyProfileCount].paramsText().toLatin1()
                                               + "\t.webm");
    // Line number and table index can be used as one, since the line count was compared with 147
    // above and tableShape holds the table to the same size.
    for (int index = 0; index < int(lines.size()); ++index) {
        const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[index];
        const QList<QByteArray> fields = lines.at(index).split('\t');
        // Works as long as no field contains a tab, which tableShape ensures for names and
        // arguments.
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields.at(0), QByteArray::number(profile.ProfileID));
        QCOMPARE(fields.at(1), QByteArray::number(profile.FormatID));
        QCOMPARE(fields.at(2), QByteArray(profile.Name));
        QCOMPARE(fields.at(3), profile.paramsText().toLatin1());
        QCOMPARE(fields.at(4), QByteArray(profile.Extension));
    }
}

void TestProfileCatalogue::toolPrintsHelp()
{
    const ToolRun run = runTool({"--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains("--list-formats"));
    QVERIFY(run.out.contains("--list-profiles"));
}

// Each row gives the arguments and a text that the error message has to contain. The QByteArray is
// spelled out because QtTest stores a bare literal as a QString, which would not fit the column
// type.
void TestProfileCatalogue::toolRejectsBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("mentioned");
    // The expected text has no leading dashes, so the message may name the option with or without
    // them.
    QTest::newRow("unknown option") << QStringList{"--list-everything"} << QByteArray("list-everything");
    // The first argument is valid by itself. As the test also wants empty output, the tool has to
    // refuse the stray argument before it prints any list.
    QTest::newRow("stray argument") << QStringList{"--list-formats", "clip.mp4"} << QByteArray("clip.mp4");
    QTest::newRow("nothing to do") << QStringList{} << QByteArray("--help");
}

// Errors belong on standard error with exit code 2, leaving standard output empty for anyone who
// pipes the listing onward.
void TestProfileCatalogue::toolRejectsBadArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, mentioned);
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(run.err.contains(mentioned), run.err.constData());
}

// Shows how the codec of the source changes the arguments. Profile 880 keeps its table text for
// h264 and gets an encoding text for the other codecs listed; profiles 81 and 71 keep their table
// text for a codec that is not H.264.
void TestProfileCatalogue::paramsForSource_data()
{
    QTest::addColumn<int>("profileID");
    QTest::addColumn<QString>("sourceCodec");
    QTest::addColumn<QString>("params");

    const QString copy = QStringLiteral("-strict experimental -vcodec copy -c:a aac -aq 200 -ac 2 -f mp4");
    // Differs from the copy text only in the video part: the two maps, libx264 and its settings
    // replace -vcodec copy, while the audio and container options stay the same.
    const QString encode = QStringLiteral("-strict experimental -map 0:V:0? -map 0:a:0? -vcodec libx264 -crf 18 "
                                          "-preset medium -pix_fmt yuv420p -c:a aac -aq 200 -ac 2 -f mp4");
    QTest::newRow("H.264 is copied into MP4") << 880 << "h264" << copy;
    QTest::newRow("VP8 is written as H.264") << 880 << "vp8" << encode;
    QTest::newRow("Theora is written as H.264") << 880 << "theora" << encode;
    QTest::newRow("MPEG-4 Visual is written as H.264") << 880 << "mpeg4" << encode;
    QTest::newRow("no video: the sound alone") << 880 << "" << encode;
    QTest::newRow("HEVC is no H.264") << 880 << "hevc" << encode;
    // This profile copies the video too, yet a vp8 source leaves it unchanged, so copying alone
    // must not trigger the switch to libx264.
    const QString mkv = QStringLiteral("-fflags genpts -vcodec copy -acodec copy -f matroska");
    QTest::newRow("MKV holds any codec") << 81 << "vp8" << mkv;
    QTest::newRow("an encoding profile is the same for all") << 71 << "vp8"
                                                             << "-map 0:V:0? -map 0:a:0? -vcodec mpeg4 -qscale 0 -ac 2 -f mp4";
}

void TestProfileCatalogue::paramsForSource()
{
    QFETCH(int, profileID);
    QFETCH(QString, sourceCodec);
    // The index is used without a check, so every row above must name a profile that exists; -1
    // cast to size_t would be a huge index.
    const TFFMPEG_Params_2 &profile = FFMPEG_Profiles[size_t(ProfileIndexByID(profileID))];
    // QTEST fetches the expected value from the params column by itself, which is why that column
    // has no QFETCH here.
    QTEST(ProfileParamsFor(profile, sourceCodec), "params");
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file
// has to be included below because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestProfileCatalogue)
#include "tst_profilecatalogue.moc"
