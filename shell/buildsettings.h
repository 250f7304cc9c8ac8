#pragma once

#include <QString>

// The version of this build, from the build's project settings.
inline const QString ProgramVersion = QStringLiteral(ORVANTA_VERSION);
// The application's name, the same in every version: desktops keep their settings
// for a program (tray item, notifications, window class, screen reader) under it.
inline const QString ProgramName = QStringLiteral("Orvanta Free Video Converter");
// The title of the program's message boxes, which shows the version.
inline const QString ProgramTitle = ProgramName + QStringLiteral(" - version ") + ProgramVersion;

// Every web and mail address the program opens, in one place so a build for
// another site changes only this file. One constant per line keeps merges simple.

inline const QString EncoderDownloadAddress = QStringLiteral("https://ffmpeg.org/download.html");
inline const QString ProductWebPageAddress = QStringLiteral("https://www.orvanta.com/converter/");
inline const QString SupportForumAddress = QStringLiteral("https://forum.orvanta.com/");
inline const QString ContactEmailAddress = QStringLiteral("support@orvanta.com");
inline const QString SocialMediaPageAddress = QStringLiteral("https://www.facebook.com/orvanta");
// Added to the product and forum pages when the program opens them, so the site can tell where a visit came from.
inline const QString ReferrerParameterName = QStringLiteral("ref");
inline const QString ReferrerParameterValue = QStringLiteral("free-video-converter");
inline const QString BannerAudioConverterAddress = QStringLiteral("https://www.orvanta.com/free-audio-converter/");
inline const QString BannerDvdBurnerAddress = QStringLiteral("https://www.orvanta.com/free-dvd-burner/");
inline const QString BannerVideoEditorAddress = QStringLiteral("https://www.orvanta.com/free-video-editor/");
inline const QString BannerDownloaderAddress = QStringLiteral("https://www.orvanta.com/free-video-downloader/");
inline const QString BannerSlideshowAddress = QStringLiteral("https://www.orvanta.com/photo-slideshow-maker/");
