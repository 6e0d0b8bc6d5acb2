#pragma once

#include "render/XImage.h"

// PNG pictures through libpng: palette and grey pictures of 1, 2, 4 and 8
// bits keep their indices (2-bit ones widened to 4), deeper and colour
// ones become 24-bit images composited on the file's background colour or
// grey 192. Pictures with an alpha channel, or with a transparent grey or
// colour (tRNS), keep it as the image's alpha plane (unless every pixel
// is opaque); grey ones under 8 bits then become 8-bit images.
class CxImagePNG : public CxImage {
public:
    CxImagePNG() : CxImage(CXIMAGE_FORMAT_PNG) {}

    // Reads one picture from the stream's position; false with the reason
    // (libpng's own message where the library fails) in the last error.
    bool Decode(CxStream& stream);

private:
    struct Reading;
    bool ReadPicture(Reading& reading);
    // The rows of a picture with an alpha channel (8-bit grey or blue,
    // green, red, then alpha): composited on the backdrop into the pixels,
    // the alpha into the plane. False when cancelled.
    bool ReadAlphaRows(Reading& reading, int passes, const std::uint8_t (&backdrop)[3]);
};
