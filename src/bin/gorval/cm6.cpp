// CM6 coding, second differences and the GSE2.0 checksum. Magnitudes and
// sums use 64 bits, so -2^31 codes as the magnitude 2^31 and no step can
// overflow.
#include "cm6.h"

const char cm6_alphabet[65] = "+-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace {

constexpr int CM6_SIGN = 16;          // sign bit of the first character
constexpr int CM6_CONTINUATION = 32;  // another character follows
constexpr int CM6_FIRST_BITS = 15;    // four value bits in the first character
constexpr int CM6_NEXT_BITS = 31;     // five value bits in each further one

}  // namespace

int64_t power_of_two(int32_t n)
{
    if (n < 0 || n > 31)
        return 0;
    return int64_t{1} << n;
}

int cm6_encode(int32_t value, char *out)
{
    int sign = value < 0 ? CM6_SIGN : 0;
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;

    int shift = 0;
    for (int32_t n = 4; n < 32 && power_of_two(n) <= magnitude; n += 5)
        shift += 5;

    int count = 0;
    int first = static_cast<int>((magnitude >> shift) & CM6_FIRST_BITS) + sign;
    if (shift > 0)
        first += CM6_CONTINUATION;
    out[count++] = cm6_alphabet[first];
    while (shift > 0) {
        shift -= 5;
        int next = static_cast<int>((magnitude >> shift) & CM6_NEXT_BITS);
        if (shift > 0)
            next += CM6_CONTINUATION;
        out[count++] = cm6_alphabet[next];
    }
    return count;
}

int32_t second_difference(int32_t value, int32_t previous, int32_t before_previous)
{
    int64_t difference = static_cast<int64_t>(value) - 2 * static_cast<int64_t>(previous) +
                         static_cast<int64_t>(before_previous);
    return static_cast<int32_t>(static_cast<uint32_t>(difference));
}

int32_t gse_checksum_step(int32_t checksum, int32_t value)
{
    int64_t sum = checksum;
    sum += value % GSE_CHECKSUM_MODULUS;
    return static_cast<int32_t>(sum % GSE_CHECKSUM_MODULUS);
}
