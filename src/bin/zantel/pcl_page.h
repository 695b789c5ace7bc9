// ZANTEL's page: PCL set-up, one pass over the metafile per band, the
// compressed raster transfers and the closing sequence with its statistics.
#pragma once

// Renders and sends the whole page. Returns 0 after the page has ended;
// read, memory and write failures end the program.
int pcl_convert(void);

// Sends every row of the current band as one raster transfer and clears it.
// Returns 0; a failed write ends the program.
int pcl_send_band(void);
