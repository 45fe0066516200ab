// A row of "Поиск по Библии" stays legible when selected, in every state of its window and
// in every style the program runs with: its text against the selection the style paints.
#include "ConcordanceDelegate.h"
#include "ConcordanceModel.h"

#include <QApplication>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

namespace {
double luminance(QColor c)
{
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
}  // namespace

class TestConcordanceDelegate : public QObject
{
    Q_OBJECT

private slots:
    void selectedRowIsLegible_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("active");
        QStringList styles{u"Fusion"_qs, u"Windows"_qs};
#ifdef Q_OS_WIN
        styles << u"windowsvista"_qs;  // the style the Windows program runs with
#endif
        for (const QString &style : styles) {
            QTest::newRow(qPrintable(style + u" active"_qs)) << style << true;
            QTest::newRow(qPrintable(style + u" inactive"_qs)) << style << false;
        }
    }

    void selectedRowIsLegible()
    {
        QFETCH(QString, style);
        QFETCH(bool, active);
        std::unique_ptr<QStyle> chosen(QStyleFactory::create(style));
        QVERIFY2(chosen, qPrintable(style));

        QStandardItemModel model;
        auto *item = new QStandardItem;
        item->setData(u"Ин 3:16"_qs, ConcordanceModel::ReferenceRole);
        item->setData(u"Ибо так возлюбил"_qs, ConcordanceModel::VerseTextRole);
        item->setData(QVariant::fromValue(QList<QPoint>{QPoint(4, 7)}), ConcordanceModel::MatchesRole);
        model.appendRow(item);
        QListView view;
        view.setStyle(chosen.get());
        view.setModel(&model);
        ConcordanceDelegate delegate;
        view.setItemDelegate(&delegate);
        view.resize(600, 80);

        // The state right after a search: the row selected, the focus in the query.
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.widget = &view;
        option.rect = QRect(0, 0, 600, option.fontMetrics.height() + 8);
        option.state = QStyle::State_Enabled | QStyle::State_Selected;
        if (active)
            option.state |= QStyle::State_Active;
        option.palette.setCurrentColorGroup(active ? QPalette::Active : QPalette::Inactive);
        option.showDecorationSelected = true;

        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(view.palette().color(QPalette::Base));
        {
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        // Beyond the short text: the selection as the style painted it.
        const QColor selection = image.pixelColor(option.rect.width() - 20, option.rect.height() / 2);
        const QColor text = ConcordanceDelegate::textColour(option, chosen.get());
        QVERIFY2(contrast(text, selection) >= 3.0,
                 qPrintable(u"%1 on %2: %3"_qs.arg(text.name(), selection.name()).arg(contrast(text, selection))));
        // And the letters are drawn in it.
        bool drawn = false;
        for (int x = 0; x < option.rect.width() / 2 && !drawn; ++x)
            for (int y = 0; y < option.rect.height() && !drawn; ++y)
                drawn = contrast(image.pixelColor(x, y), selection) >= 2.0;
        QVERIFY(drawn);
    }
};

QTEST_MAIN(TestConcordanceDelegate)
#include "tst_concordancedelegate.moc"
