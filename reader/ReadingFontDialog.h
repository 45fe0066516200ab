// ReadingFontDialog: "Шрифт для чтения" — the face (only those with Cyrillic letters) and
// size of the books' text in the view; "По умолчанию" gives the books' own font back.
#pragma once

#include <QDialog>

class QDoubleSpinBox;
class QFontComboBox;
class QPushButton;
class RichView;

class ReadingFontDialog : public QDialog
{
    Q_OBJECT
public:
    // Set up from the view's reading font (or the books' own); the choice goes to the view.
    explicit ReadingFontDialog(RichView *view, QWidget *parent = nullptr);

    QFontComboBox *family;
    QDoubleSpinBox *size;
    QPushButton *okButton;
    QPushButton *defaultButton;
    QPushButton *cancelButton;

    // Whether a face has Cyrillic letters, as the list of faces offers only those.
    static bool hasCyrillic(const QString &family);
    // The sizes offered, in points.
    static constexpr double MinPointSize = 6;
    static constexpr double MaxPointSize = 48;

private:
    void chooseDefault();
    void apply();

    RichView *m_view;
};
