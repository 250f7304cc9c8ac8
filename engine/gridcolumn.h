#pragma once

// The eleven columns of a grid row, by creation index. The engine addresses every
// cell by these; the slide layout on screen arranges them differently.
enum GridColumn : int {
    nx_poza_yt = 0,        // thumbnail picture
    nx_nume_video = 1,     // file name
    nx_quality = 2,        // details line
    NxProgressColumn1 = 3, // conversion percentage
    nx_file_size = 4,      // status line
    nx_download_image = 5, // action icon; its text is the state word
    nx_delete_image = 6,   // delete icon
    nx_video_ID = 7,       // VideoID (hidden)
    nx_quality_no = 8,     // always 0 (hidden)
    nx_video_size = 9,     // low 32 bits of the file size (hidden)
    nx_count = 10,         // row number
    GridColumnCount = 11
};
