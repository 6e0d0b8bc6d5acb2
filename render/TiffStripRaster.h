#pragma once

#include "render/GeoRaster.h"
#include "render/TiffPage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CxStream;
struct tiff;
struct _TIFFRGBAImage;

// A TIFF read strip by strip, or tile by tile, never decoded whole: the
// rows a drawing shows are read in bands of a strip's (or a tile's) rows
// and painted one row at a time. Its samples are read as a TIFF picture's
// (render/TiffPage.h): grey and palette pages through decoded lines, the
// others through libtiff's RGBA reader; and it shows as its Orientation
// tag says, turned pages with their sides exchanged.
class CTiffStripRaster : public CGeoRaster {
public:
    CTiffStripRaster();
    ~CTiffStripRaster() override;

    // Message 1030 when the file is no TIFF; 1124 with the name when a
    // strip or tile is larger than a picture may be (CXIMAGE_MAX_MEMORY):
    // the library reads them whole; 1125 with the reason when the page's
    // samples cannot be shown, as a TIFF picture of them could not.
    bool Open(const std::string& fileName) override;
    // A TIFF on a stream of the caller's, who keeps it; the world file is
    // looked for beside fileName (none when it is empty).
    bool Open(CxStream& stream, const std::string& fileName);
    void Close() override;
    bool IsOpen() const override { return m_tif != nullptr; }
    // Every 8 rows the drawing asks CheckDrawInterrupt and stops when told.
    // Message 1005 when memory is short, 1028 when a band cannot be read.
    bool Draw(CDC& dc, const CRect& dest, const CRect& source, CDC* second) override;

    bool IsTiled() const { return m_tiled; }
    // Rows read together: a strip's or a tile's, fewer when that would
    // take more memory than a band may.
    int GetBandRows() const { return m_bandRows; }
    // Bands read from the file since it was opened.
    int GetBandsRead() const { return m_bandsRead; }
    // Rows of a page read by decoded lines turned into colours since then.
    std::int64_t GetRowsConverted() const { return m_rowsConverted; }

private:
    bool OpenTiff(const std::string& fileName);
    // Stored row 'row', its columns left .. left + width - 1, as ABGR words
    // (as libtiff's RGBA reader gives them); null, with the message shown,
    // when its band cannot be had.
    const std::uint32_t* StoredRow(_TIFFRGBAImage* rgba, int row, int left, int width);
    bool ReadBand(_TIFFRGBAImage* rgba, int start, int count, int left, int width);
    // Pages read by decoded lines keep a band's lines as decoded, and
    // turn into colours only the rows the drawing asks for.
    bool ReadLines(int start, int count);
    bool ReadTiles(int start, int count, int left, int width);
    const std::uint32_t* ConvertedRow(int row);
    // The source columns of shown row 'row' as ABGR words; null, with the
    // message shown, when they cannot be had. The rows of a turned page are
    // stored columns: they are gathered for several of the rows the drawing
    // shows ('rows', in order, 'next' the index of this one) at a time.
    const std::uint32_t* ShownRow(_TIFFRGBAImage* rgba, const CRect& source, const std::vector<int>& rows,
                                  std::size_t next);

    std::unique_ptr<CxStream> m_ownStream;
    CxStream* m_stream = nullptr;
    tiff* m_tif = nullptr;
    CTiffPage m_page;
    std::optional<CTileBufferLoan> m_tileBuffer;
    CTiffOrientation m_shown;
    // Pages read by decoded lines: their colour table as ABGR words, and
    // the line (or tile) read.
    std::vector<std::uint32_t> m_colours;
    std::vector<std::uint8_t> m_line;
    // Their band's rows as decoded: a strip's lines, or the band's lines
    // of the tiles across, each tile's part m_tileRowBytes long, the
    // first tile's from column m_rawLeft on. One row turned into colours.
    std::vector<std::uint8_t> m_raw;
    std::uint64_t m_rawLineBytes = 0;
    std::uint64_t m_tileRowBytes = 0;
    std::uint32_t m_tileWidth = 0;
    std::uint32_t m_rawLeft = 0;
    std::vector<std::uint32_t> m_rowColours;
    int m_rowConverted = -1;
    std::int64_t m_rowsConverted = 0;
    bool m_tiled = false;
    // Rows of a strip can be read in any order (no compression).
    bool m_rowsSeekable = true;
    // Rows of a strip or tile, at most the picture's; a band's, at most those.
    int m_stripRows = 0;
    int m_bandRows = 0;
    // ABGR words of the band held, its first stored row first, of the
    // columns from m_bandLeft on.
    std::vector<std::uint32_t> m_band;
    int m_bandStart = -1; // first stored row of the band held; -1 for none
    int m_bandLeft = 0;
    int m_bandWidth = 0;
    int m_bandsRead = 0;
    // A shown row mirrored from its stored one; for a turned page the rows
    // gathered, those of the drawing's rows m_blockFirst on.
    std::vector<std::uint32_t> m_shownRow;
    std::vector<std::uint32_t> m_block;
    std::size_t m_blockFirst = 0;
    std::size_t m_blockCount = 0;
};
