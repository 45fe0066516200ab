// The reading font's dialog.
#include "ReadingFontDialog.h"

#include "RichView.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The face of the text at the caret, as the view shows it.
QString shownFamily(const RichView *view)
{
    // QFontInfo names the face actually used after font matching, which may differ from the family
    // the character format asks for.
    return QFontInfo(view->textCursor().charFormat().font()).family();
}
}  // namespace

ReadingFontDialog::ReadingFontDialog(RichView *view, QWidget *parent) : QDialog(parent), m_view(view)
{
    setWindowTitle(QStringLiteral("Шрифт для чтения"));
    family = new QFontComboBox(this);
    family->setWritingSystem(QFontDatabase::Cyrillic);
    family->setEditable(false);
    family->setAccessibleName(QStringLiteral("Шрифт"));
    size = new QDoubleSpinBox(this);
    // The range is set before any value: setValue clamps to it, so a stored size of 60 would show
    // as 48.
    size->setRange(MinPointSize, MaxPointSize);
    size->setDecimals(1);
    size->setSingleStep(1);
    size->setSuffix(QStringLiteral(" пт"));
    size->setAccessibleName(QStringLiteral("Размер"));

    // An empty reading family means the books' own font is in use, so the combo box starts from
    // the face seen at the caret.
    const QString current = view->readingFamily().isEmpty() ? shownFamily(view) : view->readingFamily();
    family->setCurrentFont(QFont(current));
    // Zero likewise stands for no chosen size.
    size->setValue(view->readingPointSize() > 0 ? view->readingPointSize() : RichView::BooksPointSize);

    auto *buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    defaultButton = buttons->addButton(QStringLiteral("По умолчанию"), QDialogButtonBox::ResetRole);
    cancelButton = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    okButton->setDefault(true);
    connect(okButton, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    // A ResetRole button makes the box emit neither accepted nor rejected, so its click is wired
    // here and closes the dialog itself.
    connect(defaultButton, &QPushButton::clicked, this, [this] {
        chooseDefault();
        accept();
    });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Шрифт:"), family);
    form->addRow(QStringLiteral("Размер:"), size);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool ReadingFontDialog::hasCyrillic(const QString &family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic);
}

void ReadingFontDialog::apply()
{
    const QString chosen = family->currentFont().family();
    // A face without Cyrillic is passed on as an empty family: the books' own face stays, but the
    // size still applies. The view returns early when both values are unchanged.
    m_view->setReadingFont(hasCyrillic(chosen) ? chosen : QString(), size->value());
}

void ReadingFontDialog::chooseDefault()
{
    // With an empty family and size 0, RichView::textFactor takes 1.0 for the font's share,
    // leaving only the zoom.
    m_view->setReadingFont(QString(), 0);
}
