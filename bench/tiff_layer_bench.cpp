// bench-deps: drel_render
// TIFF layers of 10000 x 10000 pixels drawn whole, shrunk into 1080 rows
// of a 1920 x 1080 picture, as a map at its full extent shows them: an
// elevation model of signed 16-bit samples in strips of 16 rows and in
// tiles of 256 x 256, beside the RGB picture of bench/BigRgbTiff.h.
// The files are written once a run into the temporary folder, or kept in
// the folder DREL_BENCH_TIFF_FOLDER names and written only when missing, so
// that runs of two builds can take turns on the same files. Each first
// checks 2000 seeded pixels against the picture rows and columns they must
// show.
#include "bench/BigRgbTiff.h"
#include "platform/DC.h"
#include "platform/Path.h"
#include "render/ImageStream.h"
#include "render/TiffStripRaster.h"

#include <benchmark/benchmark.h>

#include <tiffio.h>

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kSide = kBigTiffSide;
constexpr int kTileSide = 256;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
const CRect kDest(420, 0, 1500, 1080);

enum class Kind { SignedStrips, SignedTiles, RgbStrips };

// The grey level an elevation sample shows: its row, and a little of its
// column. The sample is stored signed, the lowest value black.
int LevelAt(int x, int y)
{
    return y % 200 + x / 2000;
}

std::uint16_t SampleAt(int x, int y)
{
    return static_cast<std::uint16_t>(((LevelAt(x, y) << 8) | (x & 0xFF)) ^ 0x8000);
}

struct CBigTiff {
    std::string path;
    bool made = false;
    bool keep = false;

    explicit CBigTiff(Kind kind)
    {
        const char* named = std::getenv("DREL_BENCH_TIFF_FOLDER");
        keep = named && *named;
        const std::string name = "drel-tiff-layer-" + std::to_string(int(kind)) +
                                 (keep ? std::string() : "-" + std::to_string(::getpid())) + ".tif";
        path = FromNativePath(
            ((keep ? std::filesystem::path(named) : std::filesystem::temp_directory_path()) / name).string());
        if (keep && PathExists(path)) {
            made = true;
            return;
        }
        if (kind == Kind::RgbStrips) {
            made = WriteBigRgbTiff(path);
            return;
        }
        CxStdioStream stream;
        if (!stream.Open(path, "wb"))
            return;
        TIFF* tif = OpenTiffOnStream(&stream, "wl");
        if (!tif)
            return;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(kSide));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(kSide));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_INT);
        bool written = true;
        if (kind == Kind::SignedTiles) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, std::uint32_t(kTileSide));
            TIFFSetField(tif, TIFFTAG_TILELENGTH, std::uint32_t(kTileSide));
            std::vector<std::uint16_t> tile(std::size_t(kTileSide) * kTileSide);
            for (int top = 0; written && top < kSide; top += kTileSide)
                for (int left = 0; written && left < kSide; left += kTileSide) {
                    for (int r = 0; r < kTileSide; ++r)
                        for (int c = 0; c < kTileSide; ++c)
                            tile[std::size_t(r) * kTileSide + c] = SampleAt(left + c, top + r);
                    written = TIFFWriteTile(tif, tile.data(), std::uint32_t(left), std::uint32_t(top), 0, 0) >= 0;
                }
        } else {
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, std::uint32_t(kBigTiffRowsPerStrip));
            std::vector<std::uint16_t> samples(static_cast<std::size_t>(kSide));
            for (int y = 0; written && y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x)
                    samples[std::size_t(x)] = SampleAt(x, y);
                written = TIFFWriteScanline(tif, samples.data(), std::uint32_t(y), 0) >= 0;
            }
        }
        made = written && TIFFWriteDirectory(tif);
        TIFFClose(tif);
    }
    ~CBigTiff()
    {
        if (!keep)
            RemoveFile(path);
    }
};

CBigTiff& Picture(Kind kind)
{
    static std::unique_ptr<CBigTiff> pictures[3];
    auto& picture = pictures[int(kind)];
    if (!picture)
        picture = std::make_unique<CBigTiff>(kind);
    return *picture;
}

// The picture row device row y shows: each device row the row it falls on.
int ExpectedRow(int y)
{
    return static_cast<int>(std::int64_t(y - kDest.top) * kSide / kDest.Height());
}

// Whether device pixel (x, y) shows the picture pixel it falls on; the
// column may be the next one where a stretch rounds the other way.
bool ShowsItsPixel(Kind kind, const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    const int row = ExpectedRow(y);
    const int column = static_cast<int>((x - kDest.left + 0.5) * kSide / kDest.Width());
    if (kind == Kind::RgbStrips) {
        std::uint8_t rgb[3];
        BigTiffPixel(column, row, rgb);
        return qRed(p) == rgb[0] && qGreen(p) == rgb[1] && std::abs(qBlue(p) - rgb[2]) <= 1;
    }
    const int level = LevelAt(column, row);
    return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && std::abs(qRed(p) - level) <= 1;
}

void BM_DrawWholeLayer(benchmark::State& state, Kind kind)
{
    const CBigTiff& picture = Picture(kind);
    CTiffStripRaster raster;
    if (!picture.made || !raster.Open(picture.path)) {
        state.SkipWithError("the picture could not be made");
        return;
    }
    const CRect source(0, 0, kSide - 1, kSide - 1);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CDC dc(image);
        if (!raster.Draw(dc, kDest, source, nullptr)) {
            state.SkipWithError("the picture was not drawn");
            return;
        }
    }
    std::mt19937 random(11);
    std::uniform_int_distribution<int> px(kDest.left, kDest.right - 1), py(kDest.top, kDest.bottom - 1);
    for (int i = 0; i < 2000; ++i)
        if (!ShowsItsPixel(kind, image, px(random), py(random))) {
            state.SkipWithError("a pixel shows the wrong part of the picture");
            return;
        }

    for (auto _ : state) {
        CDC dc(image);
        benchmark::DoNotOptimize(raster.Draw(dc, kDest, source, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kDest.Width()) * kDest.Height());
}

BENCHMARK_CAPTURE(BM_DrawWholeLayer, signed16_strips, Kind::SignedStrips)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawWholeLayer, signed16_tiles, Kind::SignedTiles)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DrawWholeLayer, rgb8_strips, Kind::RgbStrips)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
