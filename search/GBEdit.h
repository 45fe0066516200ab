// TGBEdit: a group box whose caption labels the one edit line inside it. The box keeps a
// height of 42 (more only when the font's edit line needs it) and a width of at least 70, fits the edit line to its width, hands the
// focus on to the edit line and raises key events of its own for keys typed there.
#pragma once

#include <QGroupBox>

#include <functional>

class QLineEdit;

class TGBEdit : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
public:
    explicit TGBEdit(QWidget *parent = nullptr);
    ~TGBEdit() override;

    // The edit line's text.
    QString text() const;
    void setText(const QString &text);

    // The most characters the box keeps; of a longer text, pasted, typed or set, only
    // the start is kept and the user is told so beside the box.
    void setMaxLength(int length);
    int maxLength() const;
    // What the box tells when it has cut a text short.
    QString cutNotice() const;

    QLineEdit *editLine() const { return m_edit; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A key pressed in the edit line, with the box as sender; set key to 0 and the edit
    // line ignores the key.
    std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)> OnKeyDown;
    // A character typed in the edit line, with the box as sender; set it to 0 and the
    // edit line ignores it.
    std::function<void(QObject *sender, QChar &key)> OnKeyPress;

    // True for the character-0 key press that every key down queues to the box.
    static bool isNullCharEvent(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool editLineKeyPress(QKeyEvent *event);
    void tellTextCut();
    int fixedHeight() const;
    void fitToRules();

    QLineEdit *m_edit;
    bool m_forwarding = false;  // a key event we hand on to the edit line ourselves
};
