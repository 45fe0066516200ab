// The windows as a screen reader gets them through Qt's accessibility interfaces: the
// messages of "Перейти к месту" and the summary of "Поиск по Библии" as text and as
// announcements, one focused object (and its current row), the scope box's label, the
// main window's and the About box's children in the order of the screen and the keys, the
// tree's nodes and nothing hidden among them.
#include "About.h"
#include "ConcordanceModel.h"
#include "ConcordanceWindow.h"
#include "ContentsTree.h"
#include "Forms.h"
#include "GoToDialog.h"
#include "LabelFlash.h"
#include "ModalBoxes.h"
#include "RichView.h"
#include "Startup.h"
#include "TForm1.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {
struct Heard
{
    QAccessible::Event type;
    QObject *object;
    QString name;
    QString description;
};
QList<Heard> heard;

void catchEvent(QAccessibleEvent *event)
{
    QAccessibleInterface *iface = event->accessibleInterface();
    heard.append({event->type(), event->object(), iface ? iface->text(QAccessible::Name) : QString(),
                  iface ? iface->text(QAccessible::Description) : QString()});
}

// The alerts heard from `object` since the list was last cleared, by the text they carried.
QStringList alertsFrom(QObject *object)
{
    QStringList texts;
    for (const Heard &h : heard)
        if (h.type == QAccessible::Alert && h.object == object)
            texts << (h.description.isEmpty() ? h.name : h.description);
    return texts;
}

void collectFocused(QAccessibleInterface *iface, QStringList &focused, int depth = 0)
{
    if (!iface || depth > 12)
        return;
    if (iface->state().focused)
        focused << QStringLiteral("%1 \"%2\"").arg(int(iface->role())).arg(iface->text(QAccessible::Name).left(20));
    for (int i = 0; i < iface->childCount(); ++i)
        collectFocused(iface->child(i), focused, depth + 1);
}

QStringList focusedIn(QWidget *window)
{
    QStringList focused;
    collectFocused(QAccessible::queryAccessibleInterface(window), focused);
    return focused;
}

}  // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

    std::unique_ptr<TarvelWindows> windows;

private slots:
    void initTestCase()
    {
        ModalBoxes::guard();
        // As when a screen reader is running: events are handed on, to the handler here.
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
        QAccessible::installUpdateHandler(catchEvent);
        windows = createWindows();
        Form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
    }

    void cleanupTestCase()
    {
        windows.reset();
        QAccessible::installUpdateHandler(nullptr);
    }

    // The message under the edit line is read by its text and announced when it appears or
    // changes; typing clears it.
    void placeMessagesAreHeard()
    {
        TGoToForm *form = windows->placeForm.get();
        Form1->N3Click(Form1->N3);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QAccessibleInterface *message = QAccessible::queryAccessibleInterface(form->M);
        heard.clear();
        form->E->setText(QStringLiteral("Хрю 3:16"));
        QTest::keyClick(form->E, Qt::Key_Return);
        const QString unknown = form->M->text();
        QVERIFY(unknown.startsWith(QStringLiteral("Нет книги «Хрю")));
        QCOMPARE(message->text(QAccessible::Name), unknown);
        QCOMPARE(alertsFrom(form->M), QStringList{unknown});

        heard.clear();
        form->E->setText(QStringLiteral("Ин 30:1"));
        QTest::keyClick(form->E, Qt::Key_Return);
        QVERIFY(form->M->text().contains(QStringLiteral("21 глава")));
        QCOMPARE(message->text(QAccessible::Name), form->M->text());
        QCOMPARE(alertsFrom(form->M), QStringList{form->M->text()});
        form->hide();
    }

    // The summary line says what the window did last, a search or a place, and announces
    // it.
    void summaryFollowsEveryQuery()
    {
        ConcordanceWindow *window = windows->concordance.get();
        window->present();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QAccessibleInterface *summary = QAccessible::queryAccessibleInterface(window->summary);
        heard.clear();
        window->query->setText(QStringLiteral("любовь"));
        QTest::keyClick(window->query, Qt::Key_Return);
        const QString found = window->summary->text();
        QVERIFY(found.startsWith(QStringLiteral("Найдено: ")));
        QCOMPARE(summary->text(QAccessible::Description), found);
        QCOMPARE(alertsFrom(window->summary), QStringList{found});

        heard.clear();
        window->query->setText(QStringLiteral("Ин 3:16"));
        QTest::keyClick(window->query, Qt::Key_Return);
        const QString opened = window->summary->text();
        QVERIFY(opened.startsWith(QStringLiteral("Открыто место: ")));
        QCOMPARE(summary->text(QAccessible::Description), opened);
        QCOMPARE(alertsFrom(window->summary), QStringList{opened});
        window->hide();
    }

    // After a search the query alone has the focus; in a list, the list and its current
    // row; the other list's current row never says it has the focus.
    void oneObjectHasTheFocus()
    {
        ConcordanceWindow *window = windows->concordance.get();
        window->present();
        QApplication::setActiveWindow(window);
        QTRY_VERIFY(window->isActiveWindow());
        window->query->setText(QStringLiteral("любовь"));
        QTest::keyClick(window->query, Qt::Key_Return);
        QVERIFY(window->model->rowCount() > 1);
        QCOMPARE(focusedIn(window), QStringList{u"42 \"Что искать\""_qs});
        QCOMPARE(QAccessible::queryAccessibleInterface(window->query)->state().focused, true);

        QTest::keyClick(window->query, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), window->results);
        QStringList focused = focusedIn(window);
        QCOMPARE(focused.size(), 2);
        QAccessibleInterface *results = QAccessible::queryAccessibleInterface(window->results);
        QCOMPARE(results->role(), QAccessible::List);
        QAccessibleInterface *row = results->focusChild();
        QVERIFY(row);
        QCOMPARE(row->role(), QAccessible::ListItem);
        QCOMPARE(row->text(QAccessible::Name), window->model->index(0).data(Qt::AccessibleTextRole).toString());
        QVERIFY(row->state().focused);
        QCOMPARE(results->indexOfChild(row), 0);

        window->books->setFocus();
        QTest::keyClick(window->books, Qt::Key_Down);
        QTest::keyClick(window->books, Qt::Key_Down);
        focused = focusedIn(window);
        QCOMPARE(focused.size(), 2);
        QAccessibleInterface *books = QAccessible::queryAccessibleInterface(window->books);
        QVERIFY(books->focusChild());
        QCOMPARE(books->focusChild()->text(QAccessible::Name), window->books->currentItem()->text());
        QVERIFY(!results->focusChild());
        // The rows follow the list as it changes: the filtered list's first row.
        QCOMPARE(results->childCount(), window->model->rowCount());
        QCOMPARE(results->child(0)->text(QAccessible::Name),
                 window->model->index(0).data(Qt::AccessibleTextRole).toString());
        window->hide();
    }

    // The scope box is labelled by a visible label, which a screen reader reads as its name.
    void scopeHasALabel()
    {
        ConcordanceWindow *window = windows->concordance.get();
        QCOMPARE(window->scopeLabel->text(), QStringLiteral("Где искать:"));
        QCOMPARE(window->scopeLabel->buddy(), window->scope);
        QAccessibleInterface *scope = QAccessible::queryAccessibleInterface(window->scope);
        const auto labels = scope->relations(QAccessible::Label);
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Где искать:"));
    }

    // The main window's children come in the order of the screen and of Tab: the tree,
    // then the text. The tree says what "*" marks.
    void mainWindowInScreenOrder()
    {
        QAccessibleInterface *main = QAccessible::queryAccessibleInterface(Form1);
        QStringList order;
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *iface) {
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface *child = iface->child(i);
                if (!child)
                    continue;
                if (child->object() == Form1->T || child->object() == Form1->r)
                    order << child->text(QAccessible::Name);
                else if (child->childCount() > 0 && child->object() && child->object() != Form1->T)
                    walk(child);
            }
        };
        walk(main);
        QCOMPARE(order, (QStringList{QStringLiteral("Оглавление"), QStringLiteral("Текст книги")}));

        QAccessibleInterface *tree = QAccessible::queryAccessibleInterface(Form1->T);
        QVERIFY(tree->text(QAccessible::Description).contains(QStringLiteral("неканонические книги")));
    }

    // The tree: its nodes shown, in the order of the screen, each a tree item named by its
    // title, and nothing else (its header is hidden, and not listed); opening a node lists
    // its books after it. Moving in it, the screen reader hears the node that becomes
    // current, and only that node and the tree say they have the focus.
    void treeListsItsNodesOnly()
    {
        QTreeWidget *tree = Form1->T;
        QVERIFY(tree->isHeaderHidden());
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(tree);
        QCOMPARE(iface->role(), QAccessible::Tree);
        const auto shown = [tree] {
            QStringList titles;
            for (QTreeWidgetItem *item = tree->topLevelItem(0); item; item = tree->itemBelow(item))
                titles << item->text(0);
            return titles;
        };
        const auto listed = [iface] {
            QStringList names;
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface *node = iface->child(i);
                [&] {
                    QVERIFY(node);
                    QCOMPARE(node->role(), QAccessible::TreeItem);
                    QCOMPARE(iface->indexOfChild(node), i);
                    QCOMPARE(node->parent(), iface);
                }();
                names << (node ? node->text(QAccessible::Name) : QString());
            }
            return names;
        };
        tree->collapseAll();
        QCOMPARE(listed(), shown());
        QCOMPARE(iface->childCount(), tree->topLevelItemCount());
        QTreeWidgetItem *testament = tree->topLevelItem(tree->topLevelItemCount() - 1);
        QAccessibleInterface *node = iface->child(tree->topLevelItemCount() - 1);
        QVERIFY(node->state().expandable && node->state().collapsed);
        QCOMPARE(node->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
        node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(testament->isExpanded());
        QVERIFY(node->state().expanded);
        QCOMPARE(listed(), shown());
        QCOMPARE(iface->childCount(), tree->topLevelItemCount() + testament->childCount());

        QApplication::setActiveWindow(Form1);
        tree->setFocus();
        QTRY_VERIFY(tree->hasFocus());
        tree->setCurrentItem(testament);
        heard.clear();
        QTest::keyClick(tree, Qt::Key_Down);
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem(), testament->child(1));
        QStringList focusHeard;
        for (const Heard &h : std::as_const(heard))
            if (h.type == QAccessible::Focus && h.object == tree)
                focusHeard << h.name;
        QCOMPARE(focusHeard, (QStringList{testament->child(0)->text(0), testament->child(1)->text(0)}));
        QCOMPARE(iface->focusChild()->text(QAccessible::Name), testament->child(1)->text(0));
        QCOMPARE(focusedIn(Form1).size(), 2);
        // Closed again, the books go from the list.
        QTest::keyClick(tree, Qt::Key_Left);
        QTest::keyClick(tree, Qt::Key_Left);
        QVERIFY(!testament->isExpanded());
        QCOMPARE(listed(), shown());
    }

    // The About box: every part named, in the order Tab goes through them.
    void aboutInTabOrder()
    {
        TForm3 *about = windows->form3.get();
        QStringList names;
        std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *iface) {
            for (int i = 0; i < iface->childCount(); ++i) {
                QAccessibleInterface *child = iface->child(i);
                QVERIFY2(!child->text(QAccessible::Name).isEmpty() || child->role() == QAccessible::ScrollBar,
                         qPrintable(QString::number(int(child->role()))));
                if (child->object() == about->Memo1 || child->object() == about->LabelFlash1
                    || child->object() == about->LabelFlash2 || child->object() == about->Button1)
                    names << child->object()->objectName();
                else
                    walk(child);
            }
        };
        walk(QAccessible::queryAccessibleInterface(about));
        QCOMPARE(names, (QStringList{u"Memo1"_qs, u"LabelFlash1"_qs, u"LabelFlash2"_qs, u"Button1"_qs}));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
