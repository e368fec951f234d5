#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <optional>

#include "ui_contract/gadget_list_model.hpp"
#include "ui_contract/shared_globals.hpp"
#include "ui_contract/shell_globals.hpp"
#include "ui_contract/template_rows.hpp"

namespace ui = tarvine::desktop::ui_contract;

namespace {

ui::TemplateEntry entry(const QString& id) {
    ui::TemplateEntry e;
    e.id = id;
    e.name = QStringLiteral("Road trip");
    e.category = QStringLiteral("travel");
    return e;
}

QImage picture(QColor c) {
    QImage image(4, 2, QImage::Format_RGBA8888);
    image.fill(c);
    return image;
}

ui::TemplateRow row_at(ui::TemplatesGlobal& g, int index) {
    return g.template_items()->get(index).value<ui::TemplateRow>();
}

TEST(TemplateRow, MetaText) {
    struct Case {
        std::optional<double> seconds;
        std::optional<int> slots;
        const char* want;
    };
    const Case cases[] = {
        {7.0, 3, "0:07 · 3 clips"},
        {750.0, 1, "12:30 · 1 clip"},
        {7.0, std::nullopt, "0:07"},
        {6.6, 0, "0:07"},   // rounded to the nearest second; no clips part for 0
        {59.5, 2, "1:00 · 2 clips"},
        {std::nullopt, 0, ""},
        {std::nullopt, std::nullopt, ""},
        {std::nullopt, 4, "4 clips"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::template_meta(c.seconds, c.slots), QString::fromUtf8(c.want)) << c.want;
    }
}

TEST(TemplateRow, BuiltFromEntry) {
    ui::TemplateEntry e = entry(QStringLiteral("t1"));
    e.duration_seconds = 15;
    e.slot_count = 3;
    ui::TemplateRow row = ui::template_row(e, {});
    EXPECT_EQ(row.id, QStringLiteral("t1"));
    EXPECT_EQ(row.category, QStringLiteral("travel"));
    EXPECT_EQ(row.author, QString());
    EXPECT_EQ(row.meta, QStringLiteral("0:15 · 3 clips"));
    EXPECT_EQ(row.state, QString());
    EXPECT_FALSE(row.preview_ready);

    struct Case {
        std::optional<int> schema;
        const char* state;
    };
    for (const Case& c : {Case{std::nullopt, ""}, Case{2, ""}, Case{3, "unsupported"}, Case{7, "unsupported"}}) {
        e.min_schema_version = c.schema;
        EXPECT_EQ(ui::template_row(e, {}).state, QString::fromUtf8(c.state)) << c.schema.value_or(-1);
    }
}

TEST(TemplateRow, LoadedPictureCarriedOverById) {
    ui::TemplateRow loaded = ui::template_row(entry(QStringLiteral("t1")), {});
    loaded.preview = picture(Qt::red);
    loaded.preview_ready = true;
    ui::TemplateRow other = ui::template_row(entry(QStringLiteral("t2")), {});
    other.preview = picture(Qt::blue);
    other.preview_ready = true;
    const QList<QVariant> previous{QVariant::fromValue(other), QVariant::fromValue(loaded)};

    const ui::TemplateRow again = ui::template_row(entry(QStringLiteral("t1")), previous);
    EXPECT_TRUE(again.preview_ready);
    EXPECT_EQ(again.preview.pixelColor(0, 0), QColor(Qt::red));

    // A picture that was never loaded is not one to carry.
    ui::TemplateRow unloaded = loaded;
    unloaded.preview_ready = false;
    EXPECT_FALSE(ui::template_row(entry(QStringLiteral("t1")), {QVariant::fromValue(unloaded)}).preview_ready);
    EXPECT_FALSE(ui::template_row(entry(QStringLiteral("t3")), previous).preview_ready);
}

TEST(TemplateRow, UpdatesCheckIndexAndId) {
    ui::SharedGlobals g;
    ui::TemplatesGlobal& t = g.templates();
    t.template_items()->replace({QVariant::fromValue(ui::template_row(entry(QStringLiteral("a")), {})),
                                 QVariant::fromValue(ui::template_row(entry(QStringLiteral("b")), {}))});

    EXPECT_TRUE(ui::update_template_row(t, 1, QStringLiteral("b"), {QStringLiteral("downloading"), 0.25F, {}}));
    EXPECT_EQ(row_at(t, 1).state, QStringLiteral("downloading"));
    EXPECT_FLOAT_EQ(row_at(t, 1).progress, 0.25F);

    struct Stale {
        int index;
        const char* id;
    };
    for (const Stale& s : {Stale{2, "b"}, Stale{-1, "a"}, Stale{0, "b"}}) {
        EXPECT_FALSE(ui::update_template_row(t, s.index, QString::fromUtf8(s.id), {QStringLiteral("failed"), 0, {}}))
            << s.index << " " << s.id;
    }
    EXPECT_EQ(row_at(t, 0).state, QString());
    EXPECT_EQ(row_at(t, 1).state, QStringLiteral("downloading"));

    EXPECT_TRUE(ui::update_template_row(t, 0, QStringLiteral("a"), {{}, 0, picture(Qt::green)}));
    EXPECT_TRUE(row_at(t, 0).preview_ready);
    EXPECT_EQ(row_at(t, 0).preview.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(row_at(t, 0).state, QString());  // a picture leaves the state alone

    EXPECT_TRUE(ui::update_template_row(t, 1, QStringLiteral("b"), {QStringLiteral("installing"), 0, {}}));
    EXPECT_EQ(row_at(t, 1).state, QStringLiteral("installing"));
}

}  // namespace
