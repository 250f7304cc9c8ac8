/*
 * Runs FcInit() on a thread that the destructor waits for.
 */
#include "ui/windows/fontconfigwarmup.h"

#include <fontconfig/fontconfig.h>

FontConfigWarmUp::FontConfigWarmUp()
    : m_reader([] { FcInit(); })
{
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    m_reader.join();
}
