/*
 * Builds banded reports and lays them out as a document of items at fixed places on pages. Bands
 * and groups are set up first; layout() then resets the totals, fixes the printing moment, runs
 * the report's own hook and walks the source row by row. The walk compares group keys, closes and
 * opens groups and prints the detail. Bands go through printBand, which runs the hook and decides
 * on a page break, and then place, which turns items into page coordinates. These steps share the
 * current page and the vertical position, so their order matters.
 */
#include "engine/Report.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/Regional.h"

namespace tavrin::report {

// ---- items, bands, groups --------------------------------------------------------

Item &Band::add(Item item)
{
    // Items live on the heap one by one, so the reference returned here stays good when later
    // additions make the vector grow. Before-print hooks rely on that: they capture it and change
    // the item during the run.
    items_.push_back(std::make_unique<Item>(std::move(item)));
    return *items_.back();
}

Item &Band::addLabel(const QString &text, const QRectF &rect, Align align, const Font &font)
{
    Item it;
    it.kind = Item::Kind::Label;
    it.text = text;
    it.rect = rect;
    it.align = align;
    it.font = font;
    return add(std::move(it));
}

Item &Band::addField(const QString &field, const QRectF &rect, Align align, const Font &font)
{
    Item it;
    it.kind = Item::Kind::Field;
    // Only the name is kept; prepare() looks up its index against the source at the start of each
    // run.
    it.field = field;
    it.rect = rect;
    it.align = align;
    it.font = font;
    return add(std::move(it));
}

Item &Band::addSystemText(SystemField what, const QRectF &rect, Align align, const QString &prefix, const Font &font)
{
    Item it;
    it.kind = Item::Kind::System;
    it.system = what;
    it.text = prefix;
    it.rect = rect;
    it.align = align;
    it.font = font;
    return add(std::move(it));
}

Item &Band::addLine(double x1, double y, double x2, double penWidth)
{
    Item it;
    it.kind = Item::Kind::Line;
    // A line is a rectangle of no height: addLine(10, 5, 60) stores x 10, y 5, width 50, and
    // paintPage draws along its top edge.
    it.rect = QRectF(x1, y, x2 - x1, 0);
    it.penWidth = penWidth;
    return add(std::move(it));
}

Item &Band::addBox(const QRectF &rect, double penWidth)
{
    Item it;
    it.kind = Item::Kind::Box;
    it.rect = rect;
    it.penWidth = penWidth;
    return add(std::move(it));
}

Item &Band::addPicture(const QImage &image, const QRectF &rect)
{
    Item it;
    it.kind = Item::Kind::Picture;
    it.image = image;
    it.rect = rect;
    return add(std::move(it));
}

void Accumulator::add(const QVariant &v)
{
    value_ += numberOr0(v);
}

Group &Report::addGroup(std::function<QVariant(const Source &, int)> key)
{
    auto g = std::make_unique<Group>();
    g->key = std::move(key);
    // Held by pointer for the same reason as band items: callers keep the Group reference while
    // more groups are added.
    groups_.push_back(std::move(g));
    return *groups_.back();
}

Group &Report::addGroup(const QString &field)
{
    Group &g = addGroup([field, index = -1, from = static_cast<const Source *>(nullptr)](const Source &s,
                                                                                         int row) mutable {
        // The index is cached per source, and checked: a source refilled in place (the
        // same object) may bring its fields in another order.
        const QStringList &names = s.fieldNames();
        if (from != &s || index < 0 || index >= names.size() || names[index].compare(field, Qt::CaseInsensitive) != 0) {
            from = &s;
            index = s.fieldIndex(field);
        }
        // A field the source lacks gives an empty key on every row, so the group causes no break
        // of its own.
        return index >= 0 ? s.value(row, index) : QVariant();
    });
    // Storing the name lets Layouter::run compare the source's values directly; the key function
    // above serves when valueRef gives nothing for the first row.
    g.field = field;
    return g;
}

void Report::clearAccumulators()
{
    // The values are reset but the entries stay, because hooks hold references to the accumulators
    // inside this map.
    for (auto &[name, acc] : accumulators_)
        acc.clear();
}

// ---- texts -----------------------------------------------------------------------

QString fieldText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return formatDate(v.toDate());
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight counts as no time, so 2 January 2024 00:00 prints as the date
        // alone, and 00:01 prints with its time.
        if (dt.time() == QTime(0, 0))
            return formatDate(dt.date());
        return formatDate(dt.date()) + u' ' + dt.time().toString(Regional::current().longTimeFormat);
    }
    case QMetaType::QTime:
        return v.toTime().toString(Regional::current().longTimeFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        return formatGeneral(v.toDouble());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return QString::number(v.toLongLong());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        return QString(); // blobs do not print as text
    case QMetaType::QString:
        return textOf(v);
    default:
        return v.toString();
    }
}

QVariant BandContext::value(const QString &field) const
{
    return source && row >= 0 ? source->value(row, field) : QVariant();
}

namespace {
// The value of a field of the current row, in place when the source holds it.
template <class Use> auto withValue(const BandContext &c, const QString &field, Use use)
{
    // Without a value held in place, control falls through to the copying lookup below, which also
    // covers a missing source and row -1 by handing over an empty value.
    if (c.source && c.row >= 0)
        if (const QVariant *v = c.source->valueRef(c.row, c.source->fieldIndex(field)))
            return use(*v);
    return use(c.value(field));
}
} // namespace

double BandContext::number(const QString &field) const
{
    return withValue(*this, field, [](const QVariant &v) { return numberOr0(v); });
}

QString BandContext::text(const QString &field) const
{
    return withValue(*this, field, [](const QVariant &v) { return fieldText(v); });
}

// ---- layout ----------------------------------------------------------------------

class Layouter {
public:
    // One Layouter serves one run. The source pointer is copied here, so a source set later on the
    // report is not seen by this run.
    Layouter(Report &r, Document &d) : r_(r), doc_(d), src_(r.source_) {}

    void run(const std::function<void(int, int)> &progress)
    {
        const QSizeF size = r_.page.sizeMm();
        top_ = r_.page.marginTop;
        left_ = r_.page.marginLeft;
        // The lowest y a body band may reach: a sheet 280 mm high with a 10 mm bottom margin gives
        // 270.
        bottom_ = size.height() - r_.page.marginBottom;

        for (Band *b : {&r_.title_, &r_.pageHeader_, &r_.columnHeader_, &r_.detail_, &r_.summary_})
            prepare(*b);
        for (auto &g : r_.groups_) {
            prepare(g->header);
            prepare(g->footer);
        }

        const int n = src_ ? src_->rowCount() : 0;
        const size_t groupCount = r_.groups_.size();
        // An empty source still gets a first page with its title and headers, whose hooks then see
        // row -1.
        startPage(n > 0 ? 0 : -1);

        std::vector<QVariant> keys(groupCount), next(groupCount);
        // A group keyed by a field whose values the source holds compares them in place.
        std::vector<int> keyField(groupCount, -1);
        for (size_t i = 0; i < groupCount && n > 0; ++i)
            if (!r_.groups_[i]->field.isEmpty()) {
                const int f = src_->fieldIndex(r_.groups_[i]->field);
                // Row 0 decides for the whole run: the loop below dereferences valueRef for each
                // row and the one before it without a test, so a source that answers here must
                // answer for all rows.
                if (src_->valueRef(0, f))
                    keyField[i] = f;
            }
        const double detailHeight = r_.detail_.visible ? r_.detail_.height : 0;
        for (int row = 0; row < n; ++row) {
            src_->prefetch(row + 16);
            // The outermost group that changed; groupCount means none did, and then neither the
            // footer loop nor the header loop below runs.
            size_t level = groupCount;
            for (size_t i = 0; i < groupCount; ++i) {
                bool changed = row == 0;
                if (keyField[i] >= 0) {
                    // On row 0 `changed` is already true, so the short circuit keeps row - 1 from
                    // being read.
                    changed = changed || *src_->valueRef(row, keyField[i]) != *src_->valueRef(row - 1, keyField[i]);
                } else {
                    // Computed even after an outer group has changed: leaving the loop early would
                    // put stale keys into the swap below and spoil the next row's comparison.
                    next[i] = r_.groups_[i]->key ? r_.groups_[i]->key(*src_, row) : QVariant();
                    changed = changed || next[i] != keys[i];
                }
                if (level == groupCount && changed)
                    level = i;
            }
            // Footers close from the innermost group outwards and get the previous row, the last
            // of the run that ended. With three groups and a change in the second, level is 1:
            // footers 2 and 1 print, then headers 1 and 2.
            if (row > 0)
                for (size_t i = groupCount; i-- > level;)
                    printBand(r_.groups_[i]->footer, row - 1);
            for (size_t i = level; i < groupCount; ++i) {
                // A group header stays with the bands that follow it: inner headers and
                // the first detail line.
                double following = detailHeight;
                for (size_t j = i + 1; j < groupCount; ++j)
                    following += r_.groups_[j]->header.visible ? r_.groups_[j]->header.height : 0;
                // With an inner header of 5 mm and a detail of 4.5 mm, the outer header is kept
                // with 9.5 mm of following bands.
                printBand(r_.groups_[i]->header, row, following);
            }
            // This row's keys become the ones to compare with; the old ones are overwritten on the
            // next row. Groups compared in place use neither vector.
            keys.swap(next);
            printBand(r_.detail_, row);
            if (progress)
                progress(row, n);
        }
        if (n > 0)
            for (size_t i = groupCount; i-- > 0;)
                printBand(r_.groups_[i]->footer, n - 1);
        // Prints for an empty source too, with row -1, so a report without rows still shows its
        // totals.
        printBand(r_.summary_, n > 0 ? n - 1 : -1);
    }

private:
    void prepare(Band &b)
    {
        for (auto &it : b.items_) {
            // Indexes are resolved once per run, before any band prints. A before-print hook that
            // changes an item's font or field name therefore has no effect until the next run.
            it->fontIndex_ = doc_.fontIndex(it->font);
            it->fieldIndex_ = (it->kind == Item::Kind::Field && src_) ? src_->fieldIndex(it->field) : -1;
            // Image indexes point into one document's list, so those left from an earlier run must
            // be dropped.
            it->imageIndex_ = -1;
        }
    }

    void startPage(int row)
    {
        doc_.pages.emplace_back();
        // Taken anew for each page, since adding a page may move the earlier ones in memory.
        current_ = &doc_.pages.back();
        // The last full page's item count is the guess for this one, with some room to spare, to
        // avoid regrowing the list.
        current_->items.reserve(lastPageItems_ + 16);
        ++page_;
        y_ = top_;
        if (page_ == 1)
            printBand(r_.title_, row, 0, true);
        // Passing pageBand as true skips the overflow check; a header that did not fit would
        // otherwise start another page, and that page another, without end.
        printBand(r_.pageHeader_, row, 0, true);
        printBand(r_.columnHeader_, row, 0, true);
        fresh_ = true;
    }

    void printBand(Band &b, int row, double keepWith = 0, bool pageBand = false)
    {
        // Hidden bands leave before their hook runs, so totals added in that hook do not grow. A
        // band with no items but some height still runs it and takes up its space.
        if (!b.visible || b.isEmpty())
            return;
        BandContext ctx{r_, src_, row, page_};
        if (b.beforePrint) {
            // The hook runs before the fit test, so a height it sets counts both for the page
            // break and for the advance. Clearing `print` leaves the position untouched and starts
            // no page.
            b.beforePrint(ctx);
            if (!ctx.print)
                return;
        }
        // A band that does not fit goes to a new page, unless the page holds nothing but
        // its headers: then it prints where it is rather than loop.
        if (!pageBand && !fresh_ && y_ + b.height + keepWith > bottom_ + 1e-6) {
            lastPageItems_ = current_->items.size();
            // The new page's headers get the row of the band that caused the break; for a group
            // footer that is the last row of the group being closed.
            startPage(row);
        }
        place(b, row);
        y_ += b.height;
        if (!pageBand)
            fresh_ = false;
    }

    void place(Band &b, int row)
    {
        std::vector<DocItem> &out = current_->items;
        for (auto &ptr : b.items_) {
            Item &it = *ptr;
            if (!it.visible)
                continue;
            DocItem d;
            // From band to page coordinates: with a left margin of 10 and y_ at 40, an item at
            // (22, 0) lands at (32, 40).
            d.rect = it.rect.translated(left_, y_);
            switch (it.kind) {
            case Item::Kind::Label:
                d.text = it.text;
                break;
            case Item::Kind::Field: {
                const QVariant *held =
                    (src_ && row >= 0 && it.fieldIndex_ >= 0) ? src_->valueRef(row, it.fieldIndex_) : nullptr;
                // Filled only when the source cannot lend the value in place, which spares a copy
                // for each field printed.
                const QVariant v =
                    held || !src_ || row < 0 || it.fieldIndex_ < 0 ? QVariant() : src_->value(row, it.fieldIndex_);
                const QVariant &shown = held ? *held : v;
                // A pattern turns an empty value into a formatted 0, even when there is no row;
                // without one the text is empty and the item is left out further down.
                d.text = it.format.isEmpty() ? fieldText(shown) : formatNumber(it.format, numberOr0(shown));
                break;
            }
            case Item::Kind::System:
                d.text = it.text + systemText(it.system);
                break;
            case Item::Kind::Line:
                d.kind = DocItem::Kind::Line;
                d.penWidth = it.penWidth;
                break;
            case Item::Kind::Box:
                d.kind = DocItem::Kind::Box;
                d.penWidth = it.penWidth;
                break;
            case Item::Kind::Picture:
                if (it.image.isNull())
                    continue;
                // An unchanged picture, such as a logo in the page header, is stored once and
                // shared by all pages. Only the item's last image is compared, so a hook that
                // alternates between two images stores one again at each switch.
                if (it.imageIndex_ < 0 ||
                    doc_.images[static_cast<size_t>(it.imageIndex_)].cacheKey() != it.image.cacheKey()) {
                    doc_.images.push_back(it.image);
                    it.imageIndex_ = static_cast<int>(doc_.images.size()) - 1;
                }
                d.kind = DocItem::Kind::Picture;
                d.image = it.imageIndex_;
                break;
            }
            if (d.kind == DocItem::Kind::Text) {
                // An empty text prints nothing: the document does not hold it.
                if (d.text.isEmpty())
                    continue;
                d.font = static_cast<quint16>(it.fontIndex_);
                d.align = it.align;
            }
            out.push_back(std::move(d));
        }
    }

    QString systemText(SystemField f) const
    {
        switch (f) {
        case SystemField::Date:
            return dateText_;
        case SystemField::DateTime:
            return dateTimeText_;
        case SystemField::PageNumber:
            return QString::number(page_);
        }
        return QString();
    }

public:
    void setMoment(const QDateTime &at)
    {
        // Must be called before run(): system texts read these strings, made once so that every
        // page shows the same moment.
        dateText_ = formatDate(at.date());
        dateTimeText_ = dateText_ + u' ' + at.time().toString(Regional::current().longTimeFormat);
    }

private:
    Report &r_;
    Document &doc_;
    const Source *src_;
    DocPage *current_ = nullptr;
    size_t lastPageItems_ = 64;
    double top_ = 0, left_ = 0, bottom_ = 0, y_ = 0;
    int page_ = 0;
    bool fresh_ = true;
    QString dateText_, dateTimeText_;
};

Document layout(Report &report, const std::function<void(int, int)> &progress)
{
    Document doc;
    doc.setup = report.page;
    doc.title = report.title;
    // paintPage falls back to this entry when an item's font index is out of range, so the list
    // must not be empty.
    doc.fonts.push_back(Font()); // index 0: the base font
    report.clearAccumulators();
    // A pinned moment is kept only if it is valid; otherwise each run takes the current time.
    if (!report.pinPrintedAt || !report.printedAt.isValid())
        report.printedAt = QDateTime::currentDateTime();
    // Runs before the Layouter is built, so the hook may still change the source, the bands, the
    // groups or printedAt. The page setup and title were copied above and no longer follow such
    // changes in the document.
    if (report.beforeRun)
        report.beforeRun(report);
    Layouter l(report, doc);
    l.setMoment(report.printedAt);
    l.run(progress);
    return doc;
}

} // namespace tavrin::report
