// Everything of the time, station-identifier and INI utilities in one include.
#pragma once

#include "ini_line.h"
#include "sample_grid.h"
#include "station_id.h"
#include "time_calendar.h"
#include "time_format.h"
#include "time_parse.h"
