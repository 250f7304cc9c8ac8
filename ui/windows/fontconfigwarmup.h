#pragma once

#include <thread>

// Fontconfig reads its configuration and its font caches the first time any text is
// measured: some ten milliseconds spent on the main thread in the middle of building
// the window. Made at the start of the program, this object has a thread of its own
// read them while Qt connects to the display and the window is built; Qt's font
// database then finds them read. (Fontconfig makes its first configuration once,
// whichever thread asks first.)
class FontConfigWarmUp
{
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();

    FontConfigWarmUp(const FontConfigWarmUp &) = delete;
    FontConfigWarmUp &operator=(const FontConfigWarmUp &) = delete;

private:
    std::thread m_reader;
};
