// Line segments in device units clipped to the range the device coordinates
// can hold (16-bit in ZANTEL's dots and WENDRO's logical units): the part
// inside is kept on the original line, so a line that leaves the range keeps
// its slope instead of having each end clamped on its own.
#pragma once
#include <cfloat>

// The range of each axis, in device units before truncation toward zero.
// Both ranges hold 0.
struct DeviceBox {
    double x_low, y_low, x_high, y_high;
};

// True when value truncated toward zero lies from low to high (low <= 0 <=
// high); NaN never fits.
inline bool device_value_fits(double value, double low, double high)
{
    return value > low - 1.0 && value < high + 1.0;
}

inline bool device_point_fits(double x, double y, const DeviceBox &box)
{
    return device_value_fits(x, box.x_low, box.x_high) &&
           device_value_fits(y, box.y_low, box.y_high);
}

// A point without a place (NaN) goes to the low edge, an infinite one to the
// edge it points to, as clamp_to_int16 takes them; finite values pass.
inline double device_finite_value(double value, double low, double high)
{
    if (value != value || value < -DBL_MAX)
        return low;
    if (value > DBL_MAX)
        return high;
    return value;
}

// Clips the segment (*x0, *y0)-(*x1, *y1), finite values, to the box with
// its edges. Returns false when no part of it lies in the box; otherwise the
// four values are the ends of the part inside. A segment whose two ends fit
// is left exactly as it was, so lines within the range are drawn as before;
// otherwise an end inside stays as it was and an end outside moves along the
// line onto the box's edge.
inline bool clip_device_segment(double *x0, double *y0, double *x1, double *y1,
                                const DeviceBox &box)
{
    if (device_point_fits(*x0, *y0, box) && device_point_fits(*x1, *y1, box))
        return true;
    double delta_x = *x1 - *x0, delta_y = *y1 - *y0;
    // For each edge: the rate at which the line leaves across it and the
    // room the start has before it; t runs from 0 at the start to 1 at the end.
    const double rate[4] = {-delta_x, delta_x, -delta_y, delta_y};
    const double room[4] = {*x0 - box.x_low, box.x_high - *x0, *y0 - box.y_low,
                            box.y_high - *y0};
    double enter = 0.0, leave = 1.0;
    for (int edge = 0; edge < 4; edge++) {
        if (rate[edge] == 0.0) {
            if (room[edge] < 0.0)
                return false;   // parallel to the edge and outside it
            continue;
        }
        double t = room[edge] / rate[edge];
        if (rate[edge] < 0.0) {
            if (t > enter)
                enter = t;
        } else if (t < leave) {
            leave = t;
        }
    }
    if (!(enter <= leave))
        return false;
    double start_x = *x0, start_y = *y0;
    // Rounding may put a computed end a hair outside: it is kept on the edge.
    auto onto_box = [](double value, double low, double high) {
        return value < low ? low : (value > high ? high : value);
    };
    if (enter > 0.0) {
        *x0 = onto_box(start_x + enter * delta_x, box.x_low, box.x_high);
        *y0 = onto_box(start_y + enter * delta_y, box.y_low, box.y_high);
    }
    if (leave < 1.0) {
        *x1 = onto_box(start_x + leave * delta_x, box.x_low, box.x_high);
        *y1 = onto_box(start_y + leave * delta_y, box.y_low, box.y_high);
    }
    return true;
}
