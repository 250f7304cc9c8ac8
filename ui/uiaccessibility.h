#pragma once

// Gives the program's hand-made controls their accessible interfaces: the slide
// grid a list of one item per slide, the overall bar a progress bar, the drop-down
// lists their captions as names. Once per process; later calls do nothing.
void InstallUiAccessibility();
