#include "font_engine.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <tuple>

namespace tarvine::text::detail {

std::size_t GlyphKeyHash::operator()(const GlyphKey& k) const noexcept {
    std::uint64_t h = (std::uint64_t{k.face} << 32U) ^ k.glyph;
    h ^= (std::uint64_t{k.size_bits} << 2U) ^ k.subpixel;
    h ^= h >> 33U;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33U;
    return static_cast<std::size_t>(h);
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> split_paragraphs(std::string_view text) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    std::uint32_t start = 0;
    const auto n = static_cast<std::uint32_t>(text.size());
    for (std::uint32_t i = 0; i < n; ++i) {
        if (text[i] == '\n' || text[i] == '\r') {
            out.emplace_back(start, i);
            if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    out.emplace_back(start, n);
    return out;
}

struct Face {
    std::uint32_t id = 0;
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    bool embolden = false;
    bool has_matrix = false;
    FT_Matrix matrix{};
    float size = -1.0F;

    ~Face() {
        if (hb != nullptr) {
            hb_font_destroy(hb);
        } else if (ft != nullptr) {
            FT_Done_Face(ft);
        }
    }

    void set_size(float px) {
        if (size == px) {
            return;
        }
        size = px;
        if (FT_IS_SCALABLE(ft)) {
            FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(px * 64.0F)), 72, 72);
        } else if (ft->num_fixed_sizes > 0) {
            int best = 0;
            for (int i = 1; i < ft->num_fixed_sizes; ++i) {
                if (std::abs(ft->available_sizes[i].y_ppem / 64.0F - px) <
                    std::abs(ft->available_sizes[best].y_ppem / 64.0F - px)) {
                    best = i;
                }
            }
            FT_Select_Size(ft, best);
        }
        if (hb == nullptr) {
            hb = hb_ft_font_create_referenced(ft);
            FT_Done_Face(ft);  // the HarfBuzz font holds the reference now
            hb_ft_font_set_load_flags(hb, FT_LOAD_NO_HINTING | FT_LOAD_COLOR);
        } else {
            hb_ft_font_changed(hb);
        }
    }
};

namespace {

// One family request: the faces fontconfig sorts for it, opened on first use.
struct FaceSet {
    std::vector<FcPattern*> patterns;  // prepared for rendering
    std::vector<FcCharSet*> charsets;  // borrowed from the patterns
    std::vector<Face*> faces;          // null until opened
    ~FaceSet() {
        for (FcPattern* p : patterns) {
            FcPatternDestroy(p);
        }
    }
};

struct Item {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    bool rtl = false;
    Face* face = nullptr;
    hb_script_t script = HB_SCRIPT_COMMON;
    std::size_t g0 = 0;
    std::size_t g1 = 0;
};

struct Shaped {
    Face* face = nullptr;
    std::uint32_t gid = 0;
    std::uint32_t start = 0;  // paragraph bytes
    std::uint32_t end = 0;
    float advance = 0.0F;
    float x_off = 0.0F;
    float y_off = 0.0F;
};

}  // namespace

struct FontEngine::State {
    FcConfig* config = nullptr;
    FT_Library ft = nullptr;
    hb_buffer_t* buffer = nullptr;
    std::map<std::tuple<std::string, bool, bool>, std::unique_ptr<FaceSet>> sets;
    std::map<std::string, std::unique_ptr<Face>> faces;  // by file, index and synthesis
    std::unordered_map<GlyphKey, std::optional<GlyphImage>, GlyphKeyHash> glyphs;
    std::vector<Face*> by_id;

    ~State() {
        sets.clear();
        faces.clear();
        if (buffer != nullptr) {
            hb_buffer_destroy(buffer);
        }
        if (ft != nullptr) {
            FT_Done_FreeType(ft);
        }
        if (config != nullptr) {
            FcConfigDestroy(config);
        }
    }

    FaceSet& face_set(const std::string& family, bool bold, bool italic) {
        auto key = std::make_tuple(family, bold, italic);
        auto it = sets.find(key);
        if (it != sets.end()) {
            return *it->second;
        }
        auto set = std::make_unique<FaceSet>();
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
        FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcConfigSubstitute(config, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result = FcResultNoMatch;
        FcFontSet* fonts = FcFontSort(config, pat, FcTrue, nullptr, &result);
        if (fonts != nullptr) {
            for (int i = 0; i < fonts->nfont; ++i) {
                FcPattern* prepared = FcFontRenderPrepare(config, pat, fonts->fonts[i]);
                if (prepared == nullptr) {
                    continue;
                }
                FcCharSet* cs = nullptr;
                FcPatternGetCharSet(prepared, FC_CHARSET, 0, &cs);
                set->patterns.push_back(prepared);
                set->charsets.push_back(cs);
                set->faces.push_back(nullptr);
            }
            FcFontSetDestroy(fonts);
        }
        FcPatternDestroy(pat);
        return *sets.emplace(std::move(key), std::move(set)).first->second;
    }

    Face* open(FaceSet& set, std::size_t i) {
        if (set.faces[i] != nullptr) {
            return set.faces[i];
        }
        FcPattern* p = set.patterns[i];
        FcChar8* file = nullptr;
        int index = 0;
        FcBool embolden = FcFalse;
        FcMatrix* m = nullptr;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) {
            return nullptr;
        }
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        FcPatternGetBool(p, FC_EMBOLDEN, 0, &embolden);
        const bool has_m = FcPatternGetMatrix(p, FC_MATRIX, 0, &m) == FcResultMatch && m != nullptr &&
                           (m->xx != 1 || m->xy != 0 || m->yx != 0 || m->yy != 1);
        std::string key = reinterpret_cast<const char*>(file);
        key += '#' + std::to_string(index) + (embolden != FcFalse ? "b" : "") +
               (has_m ? "m" + std::to_string(m->xy) : "");
        auto it = faces.find(key);
        if (it == faces.end()) {
            FT_Face ftf = nullptr;
            if (FT_New_Face(ft, reinterpret_cast<const char*>(file), index, &ftf) != 0) {
                return nullptr;
            }
            auto face = std::make_unique<Face>();
            face->ft = ftf;
            face->id = static_cast<std::uint32_t>(by_id.size());
            face->embolden = embolden != FcFalse;
            if (has_m) {
                face->has_matrix = true;
                face->matrix = {static_cast<FT_Fixed>(m->xx * 65536), static_cast<FT_Fixed>(m->xy * 65536),
                                static_cast<FT_Fixed>(m->yx * 65536), static_cast<FT_Fixed>(m->yy * 65536)};
            }
            by_id.push_back(face.get());
            it = faces.emplace(std::move(key), std::move(face)).first;
        }
        set.faces[i] = it->second.get();
        return set.faces[i];
    }

    // The first face of the sorted set that has the character; the primary face otherwise.
    Face* face_for(FaceSet& set, UChar32 c, Face* previous) {
        const bool mark = (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
        if (mark && previous != nullptr && FT_Get_Char_Index(previous->ft, static_cast<FT_ULong>(c)) != 0) {
            return previous;
        }
        for (std::size_t i = 0; i < set.patterns.size(); ++i) {
            if (set.charsets[i] != nullptr && FcCharSetHasChar(set.charsets[i], static_cast<FcChar32>(c)) != 0) {
                if (Face* f = open(set, i)) {
                    return f;
                }
            }
        }
        for (std::size_t i = 0; i < set.patterns.size(); ++i) {
            if (Face* f = open(set, i)) {
                return f;
            }
        }
        return nullptr;
    }
};

FontEngine::FontEngine() : s_(std::make_unique<State>()) {
    s_->config = FcInitLoadConfigAndFonts();
    FT_Init_FreeType(&s_->ft);
    s_->buffer = hb_buffer_create();
}

FontEngine::~FontEngine() = default;

std::vector<VisualLine> FontEngine::lay_out(const BufferRequest& r) {
    std::vector<VisualLine> lines;
    FaceSet& set = s_->face_set(r.family, r.bold, r.italic);
    Face* primary = set.patterns.empty() ? nullptr : s_->open(set, 0);
    float ascender = r.font_size * 0.8F;
    float descender = -r.font_size * 0.2F;
    if (primary != nullptr) {
        primary->set_size(r.font_size);
        ascender = static_cast<float>(primary->ft->size->metrics.ascender) / 64.0F;
        descender = static_cast<float>(primary->ft->size->metrics.descender) / 64.0F;
    }
    const float lh = r.line_height;
    const auto new_line = [&]() -> VisualLine& {
        VisualLine& l = lines.emplace_back();
        l.top = static_cast<float>(lines.size() - 1) * lh;
        l.baseline = l.top + (lh - (ascender - descender)) / 2.0F + ascender;
        return l;
    };
    const std::uint32_t size_bits = std::bit_cast<std::uint32_t>(r.font_size);
    UErrorCode err = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    UBiDi* line_bidi = ubidi_open();

    for (const auto& [pstart, pend] : split_paragraphs(r.text)) {
        const std::string_view para = r.text.substr(pstart, pend - pstart);
        if (para.empty() || primary == nullptr) {
            new_line();
            continue;
        }
        // UTF-16 for ICU, with the byte offset of every UTF-16 unit.
        std::vector<UChar> u16;
        std::vector<std::uint32_t> to_byte;
        std::vector<std::pair<std::uint32_t, UChar32>> cps;  // byte offset, code point
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(para.size());) {
            const auto at = static_cast<std::uint32_t>(i);
            UChar32 c = 0;
            U8_NEXT(para.data(), i, static_cast<std::int32_t>(para.size()), c);
            if (c < 0) {
                c = 0xFFFD;
            }
            cps.emplace_back(at, c);
            if (U16_LENGTH(c) == 2) {
                u16.push_back(U16_LEAD(c));
                u16.push_back(U16_TRAIL(c));
                to_byte.push_back(at);
                to_byte.push_back(at);
            } else {
                u16.push_back(static_cast<UChar>(c));
                to_byte.push_back(at);
            }
        }
        to_byte.push_back(static_cast<std::uint32_t>(para.size()));
        const auto n16 = static_cast<std::int32_t>(u16.size());
        std::vector<std::int32_t> to_u16(para.size() + 1, n16);
        for (std::int32_t i = n16 - 1; i >= 0; --i) {
            to_u16[to_byte[static_cast<std::size_t>(i)]] = i;
        }
        err = U_ZERO_ERROR;
        ubidi_setPara(bidi, u16.data(), n16, UBIDI_DEFAULT_LTR, nullptr, &err);
        const bool bidi_ok = U_SUCCESS(err);

        // Items: runs of one bidi level, one face and one script.
        std::vector<Item> items;
        for (const auto& [at, c] : cps) {
            const UBiDiLevel level = bidi_ok ? ubidi_getLevelAt(bidi, to_u16[at]) : 0;
            Face* prev = items.empty() ? nullptr : items.back().face;
            Face* face = s_->face_for(set, c, prev);
            hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), static_cast<hb_codepoint_t>(c));
            const bool neutral =
                script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
            if (!items.empty()) {
                Item& last = items.back();
                const bool same_script = neutral || last.script == HB_SCRIPT_COMMON || last.script == script;
                if (last.rtl == ((level & 1U) != 0) && last.face == face && same_script) {
                    if (!neutral && last.script == HB_SCRIPT_COMMON) {
                        last.script = script;
                    }
                    continue;
                }
                last.end = at;
            }
            items.push_back(Item{at, 0, (level & 1U) != 0, face, neutral ? HB_SCRIPT_COMMON : script, 0, 0});
        }
        items.back().end = static_cast<std::uint32_t>(para.size());

        std::vector<Shaped> glyphs;
        for (Item& it : items) {
            it.g0 = glyphs.size();
            if (it.face == nullptr) {
                it.g1 = glyphs.size();
                continue;
            }
            it.face->set_size(r.font_size);
            hb_buffer_t* buf = s_->buffer;
            hb_buffer_clear_contents(buf);
            hb_buffer_add_utf8(buf, para.data(), static_cast<int>(para.size()), it.start,
                               static_cast<int>(it.end - it.start));
            hb_buffer_set_direction(buf, it.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            if (it.script != HB_SCRIPT_COMMON) {
                hb_buffer_set_script(buf, it.script);
            }
            hb_buffer_set_language(buf, hb_language_get_default());
            hb_buffer_guess_segment_properties(buf);
            hb_shape(it.face->hb, buf, nullptr, 0);
            unsigned int count = 0;
            const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
            const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
            std::vector<std::uint32_t> starts;
            for (unsigned int i = 0; i < count; ++i) {
                starts.push_back(info[i].cluster);
            }
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
            for (unsigned int i = 0; i < count; ++i) {
                Shaped g;
                g.face = it.face;
                g.gid = info[i].codepoint;
                g.start = info[i].cluster;
                auto next = std::upper_bound(starts.begin(), starts.end(), g.start);
                g.end = next == starts.end() ? it.end : *next;
                g.advance = static_cast<float>(pos[i].x_advance) / 64.0F;
                g.x_off = static_cast<float>(pos[i].x_offset) / 64.0F;
                g.y_off = static_cast<float>(pos[i].y_offset) / 64.0F;
                if (i + 1 == count || info[i + 1].cluster != info[i].cluster) {
                    g.advance += r.letter_spacing;
                }
                glyphs.push_back(g);
            }
            it.g1 = glyphs.size();
        }

        // Lines as logical byte ranges of the paragraph.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
        if (r.width) {
            std::vector<std::uint32_t> breaks;
            err = U_ZERO_ERROR;
            UBreakIterator* bi = ubrk_open(UBRK_LINE, nullptr, u16.data(), n16, &err);
            if (U_SUCCESS(err)) {
                for (std::int32_t b = ubrk_first(bi); b != UBRK_DONE; b = ubrk_next(bi)) {
                    breaks.push_back(to_byte[static_cast<std::size_t>(b)]);
                }
                ubrk_close(bi);
            }
            if (breaks.empty() || breaks.front() != 0) {
                breaks.insert(breaks.begin(), 0);
            }
            if (breaks.back() != para.size()) {
                breaks.push_back(static_cast<std::uint32_t>(para.size()));
            }
            const auto width_of = [&](std::uint32_t a, std::uint32_t b, bool trim) {
                // Trailing white space hangs past the line's end.
                std::uint32_t end = b;
                if (trim) {
                    while (end > a) {
                        std::int32_t i = static_cast<std::int32_t>(end);
                        UChar32 c = 0;
                        U8_PREV(para.data(), 0, i, c);
                        if (!u_isUWhiteSpace(c)) {
                            break;
                        }
                        end = static_cast<std::uint32_t>(i);
                    }
                }
                float w = 0.0F;
                for (const Shaped& g : glyphs) {
                    if (g.start >= a && g.start < end) {
                        w += g.advance;
                    }
                }
                return w;
            };
            std::uint32_t line_start = 0;
            for (std::size_t k = 1; k < breaks.size(); ++k) {
                const std::uint32_t seg_end = breaks[k];
                const std::uint32_t seg_start = breaks[k - 1];
                if (seg_start > line_start && width_of(line_start, seg_end, true) > *r.width + 1e-3F) {
                    ranges.emplace_back(line_start, seg_start);
                    line_start = seg_start;
                }
            }
            ranges.emplace_back(line_start, static_cast<std::uint32_t>(para.size()));
        } else {
            ranges.emplace_back(0, static_cast<std::uint32_t>(para.size()));
        }

        for (const auto& [ls, le] : ranges) {
            VisualLine& line = new_line();
            // Visual runs of the line, then the glyphs of each run in visual order.
            std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> runs;
            err = U_ZERO_ERROR;
            if (bidi_ok) {
                ubidi_setLine(bidi, to_u16[ls], to_u16[le], line_bidi, &err);
            }
            if (bidi_ok && U_SUCCESS(err)) {
                const std::int32_t count = ubidi_countRuns(line_bidi, &err);
                for (std::int32_t k = 0; k < count; ++k) {
                    std::int32_t s = 0;
                    std::int32_t len = 0;
                    const UBiDiDirection d = ubidi_getVisualRun(line_bidi, k, &s, &len);
                    const std::int32_t a16 = to_u16[ls] + s;
                    runs.emplace_back(to_byte[static_cast<std::size_t>(a16)],
                                      to_byte[static_cast<std::size_t>(a16 + len)], d == UBIDI_RTL);
                }
            } else {
                runs.emplace_back(ls, le, false);
            }
            // Trailing white space does not count toward the line's width.
            std::uint32_t trail = le;
            while (trail > ls) {
                std::int32_t i = static_cast<std::int32_t>(trail);
                UChar32 c = 0;
                U8_PREV(para.data(), 0, i, c);
                if (!u_isUWhiteSpace(c)) {
                    break;
                }
                trail = static_cast<std::uint32_t>(i);
            }
            std::vector<const Shaped*> order;
            for (const auto& [a, b, rtl] : runs) {
                const auto take = [&](const Item& it) {
                    for (std::size_t g = it.g0; g < it.g1; ++g) {
                        if (glyphs[g].start >= a && glyphs[g].start < b) {
                            order.push_back(&glyphs[g]);
                        }
                    }
                };
                if (rtl) {
                    for (auto it = items.rbegin(); it != items.rend(); ++it) {
                        take(*it);
                    }
                } else {
                    for (const Item& it : items) {
                        take(it);
                    }
                }
            }
            for (const Shaped* g : order) {
                if (g->start < trail) {
                    line.width += g->advance;
                }
            }
            float pen = 0.0F;
            if (r.width) {
                if (r.align == TextAlignH::Center) {
                    pen = (*r.width - line.width) / 2.0F;
                } else if (r.align == TextAlignH::Right) {
                    pen = *r.width - line.width;
                }
            }
            for (const Shaped* g : order) {
                const float x = pen + g->x_off;
                const float y = line.baseline - g->y_off;
                const auto q = static_cast<std::int64_t>(std::floor(x * 4.0F + 0.5F));
                PlacedGlyph pg;
                pg.x = static_cast<std::int32_t>(q >= 0 ? q / 4 : -((-q + 3) / 4));
                pg.key = GlyphKey{g->face->id, g->gid, size_bits, static_cast<std::uint32_t>(q - std::int64_t{pg.x} * 4)};
                pg.y = static_cast<std::int32_t>(std::round(y));
                pg.pen_x = pen;
                pg.text_start = pstart + g->start;
                pg.text_end = pstart + g->end;
                line.glyphs.push_back(pg);
                pen += g->advance;
            }
        }
    }
    ubidi_close(line_bidi);
    ubidi_close(bidi);
    return lines;
}

const GlyphImage* FontEngine::glyph_image(const GlyphKey& key) {
    auto it = s_->glyphs.find(key);
    if (it != s_->glyphs.end()) {
        return it->second ? &*it->second : nullptr;
    }
    std::optional<GlyphImage> out;
    if (key.face < s_->by_id.size()) {
        Face* face = s_->by_id[key.face];
        face->set_size(std::bit_cast<float>(key.size_bits));
        FT_Face ft = face->ft;
        FT_Vector delta{static_cast<FT_Pos>(key.subpixel) * 16, 0};
        FT_Set_Transform(ft, face->has_matrix ? &face->matrix : nullptr, &delta);
        FT_Int32 flags = FT_LOAD_NO_HINTING;
        if (FT_HAS_COLOR(ft)) {
            flags |= FT_LOAD_COLOR;
        }
        if (FT_Load_Glyph(ft, key.glyph, flags) == 0) {
            if (face->embolden) {
                FT_GlyphSlot_Embolden(ft->glyph);
            }
            if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = ft->glyph->bitmap;
                GlyphImage img;
                img.left = ft->glyph->bitmap_left;
                img.top = ft->glyph->bitmap_top;
                img.width = bm.width;
                img.height = bm.rows;
                const auto pitch = static_cast<std::ptrdiff_t>(bm.pitch);
                if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
                    img.kind = GlyphKind::Color;
                    img.data.resize(std::size_t{bm.width} * bm.rows * 4);
                    for (unsigned int y = 0; y < bm.rows; ++y) {
                        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * pitch;
                        for (unsigned int x = 0; x < bm.width; ++x) {
                            const unsigned char* p = row + x * 4;
                            std::uint8_t* o = &img.data[(std::size_t{y} * bm.width + x) * 4];
                            const unsigned a = p[3];
                            // Unpremultiply: the sprites are straight alpha.
                            const auto un = [a](unsigned c) {
                                return static_cast<std::uint8_t>(a == 0 ? 0 : std::min(255U, (c * 255U + a / 2) / a));
                            };
                            o[0] = un(p[2]);
                            o[1] = un(p[1]);
                            o[2] = un(p[0]);
                            o[3] = static_cast<std::uint8_t>(a);
                        }
                    }
                } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    img.data.resize(std::size_t{bm.width} * bm.rows);
                    for (unsigned int y = 0; y < bm.rows; ++y) {
                        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(y) * pitch;
                        for (unsigned int x = 0; x < bm.width; ++x) {
                            img.data[std::size_t{y} * bm.width + x] =
                                bm.pixel_mode == FT_PIXEL_MODE_GRAY
                                    ? row[x]
                                    : static_cast<std::uint8_t>(((row[x / 8] >> (7 - x % 8)) & 1U) != 0 ? 255 : 0);
                        }
                    }
                }
                if (!img.data.empty()) {
                    out = std::move(img);
                }
            }
        }
        FT_Set_Transform(ft, nullptr, nullptr);
    }
    auto [pos, _] = s_->glyphs.emplace(key, std::move(out));
    return pos->second ? &*pos->second : nullptr;
}

}  // namespace tarvine::text::detail
