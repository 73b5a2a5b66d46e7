#include <memory>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include "itemdata.h"
#include "itemstore.h"
#include "jobdetailsdialog.h"
#include "livevaluelabel.h"
#include "teamaddress.h"
#include "tvitemmodel.h"
#include "widget.h"
#include "windowfixture.h"

using namespace WindowFixture;

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWithTitleSizeAndTree();
    void livePanelShowsItsInitialTexts();
    void actions_data();
    void actions();
    void menusAndToolBar();
    void tabsAndTable();
    void connectFollowsPortPresence_data();
    void connectFollowsPortPresence();
    void contextMenus_data();
    void contextMenus();
    void treeWithoutCurrentRowHasNoContextMenu();
    void copyPutsSelectedRowsOnTheClipboard_data();
    void copyPutsSelectedRowsOnTheClipboard();
    void closingWritesOptionsAndNextStartRestoresGeometry();
    void closingClosesTheGauge();
    void optionsDialogChangesNothing_data();
    void optionsDialogChangesNothing();
    void optionsSetTheTeamServer();
    void messagesAreCollectedAndCleared();
    void shortcuts_data();
    void shortcuts();
    void shortcutsWork();
    void statusBarShowsTheConnection();
    void statusBarShowsTheLatestMessage();
    void messageListOpensFromTheMenuAndTheStatusBar();
    void livePanelNamesTheItemAndItsNewestReading();
    void liveValueIsTheLargestTextAndGrows();
    void liveValueFits_data();
    void liveValueFits();
    void manualProblemsAreReported_data();
    void manualProblemsAreReported();
    void jobDetailsDialog_data();
    void jobDetailsDialog();

private:
    QString optionsPath() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/options.xml");
    }

    std::unique_ptr<Widget> window;
};

void TestMainWindow::init()
{
    QFile::remove(optionsPath());
    resetGauge();
    freshWorkspace();
    window = std::make_unique<Widget>();
}

void TestMainWindow::cleanup()
{
    window.reset();
    QFile::remove(optionsPath());
}

void TestMainWindow::startsWithTitleSizeAndTree()
{
    QCOMPARE(window->windowTitle(), QStringLiteral("RQ-6814 Logger v1.02 "));
    QCOMPARE(window->size(), QSize(1000, 600));
    QVERIFY(!window->windowIcon().isNull());

    auto *tree = window->findChild<QTreeView *>(QStringLiteral("tvItems"));
    QAbstractItemModel *model = tree->model();
    QCOMPARE(model->rowCount(), 2);
    const QModelIndex store = model->index(0, 0);
    const QModelIndex live = model->index(1, 0);
    QCOMPARE(store.data().toString(), QStringLiteral("Store Data"));
    QCOMPARE(live.data().toString(), QStringLiteral("Live Data"));
    QCOMPARE(TvItemModel::itemAt(store)->dataType(), ItemData::StoreData);
    QCOMPARE(TvItemModel::itemAt(live)->dataType(), ItemData::LiveData);
    QCOMPARE(model->rowCount(live), 1);

    const QModelIndex measure = model->index(0, 0, live);
    QCOMPARE(measure.data().toString(), QStringLiteral("Measure1"));
    QCOMPARE(TvItemModel::itemAt(measure)->dataType(), ItemData::MeasureData);
    QVERIFY(measure.data(TvItemModel::ActiveRole).toBool());
    QVERIFY(measure.data(Qt::FontRole).value<QFont>().bold());
    QCOMPARE(measure.data(Qt::ForegroundRole).value<QColor>(), QColor(QStringLiteral("#d57d00")));
    QVERIFY(!store.data(TvItemModel::ActiveRole).toBool());
    QCOMPARE(tree->currentIndex(), measure);
    QVERIFY(tree->isHeaderHidden());
}

void TestMainWindow::livePanelShowsItsInitialTexts()
{
    // The active item has no reading yet: no value, no basis, but its name and unit.
    QCOMPARE(label(*window, "lcdItem"), QStringLiteral("Measure1"));
    QCOMPARE(label(*window, "lcdValue"), QString());
    QCOMPARE(label(*window, "lcdUnit"), QStringLiteral("\u03BCm"));
    QCOMPARE(label(*window, "lcdBasis"), QString());
    // The first activation at start-up shows the empty item's statistics.
    QCOMPARE(label(*window, "lcdNum"), QStringLiteral("Num:0"));
    QCOMPARE(label(*window, "lcdAvg"), QStringLiteral("Avg:0"));
    QCOMPARE(label(*window, "lcdMin"), QStringLiteral("Min:0"));
    QCOMPARE(label(*window, "lcdMax"), QStringLiteral("Max:0"));
    QVERIFY(window->findChild<QLabel *>(QStringLiteral("lcdValue"))->font().bold());
}

void TestMainWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("hasIcon");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("connect") << "actionConnect"
                             << "Connect" << true << true;
    QTest::newRow("disconnect") << "actionDisconnect"
                                << "&Disconnect" << true << false;
    QTest::newRow("options") << "actionOption"
                             << "&Options" << true << true;
    QTest::newRow("close") << "actionClose"
                           << "C&lose" << true << true;
    QTest::newRow("start") << "actionStart"
                           << "Start" << true << false;
    QTest::newRow("stop") << "actionStop"
                          << "Stop" << true << false;
    QTest::newRow("test") << "actionTest"
                          << "Test" << false << true;
    QTest::newRow("manual") << "actionManual"
                            << "&Manual" << true << true;
    QTest::newRow("clear") << "actionClearMsg"
                           << "Clear" << true << true;
    QTest::newRow("new") << "actionItemNew"
                         << "New" << true << true;
    QTest::newRow("delete") << "actionItemDelete"
                            << "Delete" << true << true;
    QTest::newRow("rename") << "actionItemRename"
                            << "Rename" << true << true;
    QTest::newRow("active") << "actionItemSetToActive"
                            << "Set to active" << true << true;
    QTest::newRow("download") << "actionItemDownload"
                              << "Download" << true << true;
    QTest::newRow("requirement") << "actionItemRequirement"
                                 << "Coating requirements..." << true << true;
    QTest::newRow("item notes") << "actionItemNotes"
                                << "Item notes..." << true << true;
    QTest::newRow("job details") << "actionJobDetails"
                                 << "&Job details..." << false << true;
    QTest::newRow("export") << "actionExport"
                            << "Export" << true << true;
    QTest::newRow("import") << "actionImport"
                            << "Import" << true << true;
}

void TestMainWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(bool, hasIcon);
    QFETCH(bool, enabled);
    QAction *a = window->findChild<QAction *>(name);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QCOMPARE(!a->icon().isNull(), hasIcon);
    if (hasIcon)
        QVERIFY(!a->icon().pixmap(16, 16).isNull());
    QCOMPARE(a->isEnabled(), enabled);
}

void TestMainWindow::menusAndToolBar()
{
    QList<QMenu *> menus;
    QStringList titles;
    for (QAction *a : window->menuBar()->actions()) {
        menus << a->menu();
        titles << a->text();
    }
    QCOMPARE(titles, QStringList({"&File", "&Edit", "&View", "&Help"}));

    QStringList file;
    for (QAction *a : menus.at(0)->actions())
        file << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(file,
             QStringList({"actionItemNew", "-", "actionConnect", "actionDisconnect", "actionStart",
                          "actionStop", "-", "actionImport", "actionImportData", "actionExport",
                          "actionExportData", "actionInspectionReport", "-", "actionJobDetails",
                          "-", "actionOption", "-", "actionClose"}));
    QStringList edit;
    for (QAction *a : menus.at(1)->actions())
        edit << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    QCOMPARE(edit, QStringList({"actionUndo", "actionRedo", "-", "actionExcludeReadings",
                                "actionIncludeReadings"}));
    QCOMPARE(menus.at(2)->actions(), QList<QAction *>({action(*window, "actionMessages")}));
    QCOMPARE(menus.at(3)->actions(), QList<QAction *>({action(*window, "actionManual")}));

    auto *toolBar = window->findChild<QToolBar *>(QStringLiteral("mainToolBar"));
    QStringList tools;
    for (QAction *a : toolBar->actions())
        tools << (a->isSeparator()            ? QStringLiteral("-")
                  : a->objectName().isEmpty() ? QStringLiteral("spacer")
                                              : a->objectName());
    QCOMPARE(tools,
             QStringList({"actionConnect", "actionDisconnect", "-", "actionStart", "actionStop",
                          "-", "actionImport", "actionExport", "-", "spacer", "actionClose"}));

    auto *itemBar = window->findChild<QToolBar *>(QStringLiteral("itemToolBar"));
    QCOMPARE(itemBar->actions(),
             QList<QAction *>(
                 {action(*window, "actionItemSetToActive"), action(*window, "actionItemRename"),
                  action(*window, "actionItemNew"), action(*window, "actionItemDelete"),
                  action(*window, "actionItemRequirement"), action(*window, "actionItemNotes")}));
    QVERIFY(
        !window->findChild<QListWidget *>(QStringLiteral("listWidget"))->isVisibleTo(window.get()));
}

void TestMainWindow::tabsAndTable()
{
    auto *tabs = window->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Table"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Histogram"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Chart"));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->widget(2)->objectName(), QStringLiteral("chart"));
    QVERIFY(tabs->widget(1)->findChild<QWidget *>(QStringLiteral("Histogram1")));

    auto *table = window->findChild<QTableView *>(QStringLiteral("tv"));
    QCOMPARE(table->model()->columnCount(), 5);
    const int widths[] = {80, 150, 100, 80, 80};
    for (int column = 0; column < 5; ++column)
        QCOMPARE(table->columnWidth(column), widths[column]);
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
}

void TestMainWindow::connectFollowsPortPresence_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("port present") << true;
    QTest::newRow("port absent") << false;
}

void TestMainWindow::connectFollowsPortPresence()
{
    QFETCH(bool, present);
    window.reset();
    gauge()->setProperty("portPresent", present);
    freshWorkspace();
    window = std::make_unique<Widget>();
    QCOMPARE(action(*window, "actionConnect")->isEnabled(), present);

    gauge()->setProperty("portPresent", !present);
    QMetaObject::invokeMethod(gauge(), "emitUsbRefreshed");
    QCOMPARE(action(*window, "actionConnect")->isEnabled(), !present);
}

void TestMainWindow::contextMenus_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("topRow");
    QTest::addColumn<int>("childRow");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("item row") << "tvItems" << 1 << 0
                              << QStringList({"actionItemSetToActive", "actionItemRename",
                                              "actionItemNew", "actionItemDelete",
                                              "actionItemRequirement", "actionItemNotes"});
    QTest::newRow("store data") << "tvItems" << 0 << -1
                                << QStringList({"actionItemSetToActive", "actionItemDownload",
                                                "actionItemRequirement", "actionItemNotes"});
    QTest::newRow("live data") << "tvItems" << 1 << -1 << QStringList({"actionItemNew"});
    QTest::newRow("message list") << "listWidget" << -1 << -1 << QStringList({"actionClearMsg"});
    QTest::newRow("reading table")
        << "tv" << -1 << -1
        << QStringList({"actionCopyRows", "actionExcludeReadings", "actionIncludeReadings"});
}

void TestMainWindow::contextMenus()
{
    QFETCH(QString, view);
    QFETCH(int, topRow);
    QFETCH(int, childRow);
    QFETCH(QStringList, expected);

    auto *tree = window->findChild<QTreeView *>(QStringLiteral("tvItems"));
    if (topRow >= 0) {
        QModelIndex index = tree->model()->index(topRow, 0);
        if (childRow >= 0)
            index = tree->model()->index(childRow, 0, index);
        tree->setCurrentIndex(index);
    }

    QStringList shown;
    answerNextModal([&shown](QWidget *popup) {
        for (QAction *a : popup->actions())
            shown << a->objectName();
        popup->close();
    });
    auto *target = window->findChild<QWidget *>(view);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    QCOMPARE(shown, expected);
}

// Without a current row the tree offers nothing.
void TestMainWindow::treeWithoutCurrentRowHasNoContextMenu()
{
    auto *tree = window->findChild<QTreeView *>(QStringLiteral("tvItems"));
    tree->setCurrentIndex(QModelIndex());
    QContextMenuEvent treeEvent(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(tree, &treeEvent);
    QTest::qWait(20);
    QVERIFY(!QApplication::activePopupWidget());
}

void TestMainWindow::copyPutsSelectedRowsOnTheClipboard_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("rows picked out of order come in order")
        << QList<int>{2, 0} << QStringList{"120", "OL"};
    QTest::newRow("an over-range reading without its padding")
        << QList<int>{1} << QStringList{"-OL"};
    QTest::newRow("nothing selected leaves the clipboard") << QList<int>{} << QStringList{};
}

void TestMainWindow::copyPutsSelectedRowsOnTheClipboard()
{
    QFETCH(QList<int>, selected);
    QFETCH(QStringList, values);
    startAcquiring(*window);
    emitReading(120, QStringLiteral("120"));
    emitOverRange(-1);
    emitOverRange(1);
    auto *view = window->findChild<QTableView *>(QStringLiteral("tv"));
    QApplication::clipboard()->setText(QStringLiteral("before"));
    for (int row : selected)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->show();
    QApplication::setActiveWindow(window.get());
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);

    const QStringList lines = QApplication::clipboard()->text().split('\n');
    if (selected.isEmpty()) {
        QCOMPARE(lines, QStringList{"before"});
        return;
    }
    QCOMPARE(lines.size(), values.size() + 2);
    QCOMPARE(lines.first(), QStringLiteral("NO.\tTime\tValue\tUnit\tBasis"));
    QCOMPARE(lines.last(), QString());
    std::sort(selected.begin(), selected.end());
    for (int i = 0; i < values.size(); ++i) {
        const QStringList cells = lines.at(i + 1).split('\t');
        const QAbstractItemModel *model = view->model();
        QCOMPARE(cells, QStringList({QString::number(selected.at(i) + 1),
                                     model->index(selected.at(i), 1).data().toString(),
                                     values.at(i), QStringLiteral("\u03BCm"),
                                     model->index(selected.at(i), 4).data().toString()}));
    }
}

void TestMainWindow::closingWritesOptionsAndNextStartRestoresGeometry()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->setGeometry(40, 50, 700, 450);
    QTest::qWait(20);
    const QRect placed = window->geometry();
    window->close();

    QFile file(optionsPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(xml.contains("<options>"));
    QVERIFY(xml.contains("    <Geometry>"));
    QVERIFY(xml.contains("<State>"));
    QVERIFY(xml.contains("<SceneFileName"));
    file.close();

    freshWorkspace();
    window = std::make_unique<Widget>();
    QCOMPARE(window->size(), QSize(1000, 600));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->geometry().size(), placed.size());

    // Only the first show restores: moving the window and showing it again keeps it where it is.
    window->resize(800, 500);
    window->hide();
    window->show();
    QCOMPARE(window->size(), QSize(800, 500));
}

void TestMainWindow::closingClosesTheGauge()
{
    window->show();
    window->close();
    QCOMPARE(gauge()->property("closeCalls").toInt(), 1);
    window.reset();
    QCOMPARE(gauge()->property("closeCalls").toInt(), 2);
}

void TestMainWindow::optionsDialogChangesNothing_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("ok") << "Ok";
    QTest::newRow("cancel") << "Cancel";
    QTest::newRow("escape") << "Escape";
}

void TestMainWindow::optionsDialogChangesNothing()
{
    QFETCH(QString, answer);
    QString fieldText;
    QString title;
    int gauges = 0;
    int result = -1;
    answerNextModal([&](QWidget *dialog) {
        title = dialog->windowTitle();
        fieldText = dialog->findChild<QLineEdit *>()->text();
        gauges = dialog->findChild<QComboBox *>(QStringLiteral("cmbGauge"))->count();
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("typed"));
        connect(static_cast<QDialog *>(dialog), &QDialog::finished,
                [&result](int r) { result = r; });
        if (answer == QLatin1String("Escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            return;
        }
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == answer)
                button->click();
    });
    action(*window, "actionOption")->trigger();
    QCOMPARE(title, QStringLiteral("Options"));
    QCOMPARE(fieldText, QStringLiteral("Defaule Name"));
    // The one gauge in Lib is offered, and choosing it again changes nothing.
    QCOMPARE(gauges, 1);
    QVERIFY(!QFile::exists(optionsPath()));
    QCOMPARE(result,
             answer == QLatin1String("Ok") ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY(window->findChildren<QDialog *>().isEmpty());
}

void TestMainWindow::optionsSetTheTeamServer()
{
    auto *field = window->statusBar()->findChild<QLabel *>(QStringLiteral("lblTeamServer"));
    QVERIFY(field->isHidden());
    QString warning;
    answerNextModal([&warning](QWidget *dialog) {
        auto *address = dialog->findChild<QLineEdit *>(QStringLiteral("edtTeamServer"));
        QPushButton *ok = nullptr;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->text() == QLatin1String("Ok"))
                ok = button;
        // A password is refused and the dialog stays; without it the address is kept.
        address->setText(QStringLiteral("postgresql://alice:secret@localhost/team"));
        answerNextModal([&warning](QWidget *box) {
            warning = static_cast<QMessageBox *>(box)->text();
            static_cast<QMessageBox *>(box)->accept();
        });
        ok->click();
        address->setText(QStringLiteral("host=/nonexistent dbname=team user=alice"));
        ok->click();
    });
    action(*window, "actionOption")->trigger();
    QCOMPARE(warning, TeamAddress::passwordRefusal());
    QFile options(optionsPath());
    QVERIFY(options.open(QIODevice::ReadOnly));
    QVERIFY(options.readAll().contains(
        "<TeamServer>host=/nonexistent dbname=team user=alice</TeamServer>"));
    // No server answers there: the sync waits for its retry, and the window works on.
    QVERIFY(!field->isHidden());
    QTRY_COMPARE(field->text(), QStringLiteral("Team server: not synced, retrying in 5 s"));
    QVERIFY(!field->toolTip().isEmpty());
}

void TestMainWindow::messagesAreCollectedAndCleared()
{
    auto *list = window->findChild<QListWidget *>(QStringLiteral("listWidget"));
    QMetaObject::invokeMethod(gauge(), "emitMessage", Q_ARG(QString, QStringLiteral("first")));
    QMetaObject::invokeMethod(gauge(), "emitMessage", Q_ARG(QString, QStringLiteral("second")));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(1)->text(), QStringLiteral("second"));
    action(*window, "actionClearMsg")->trigger();
    QCOMPARE(list->count(), 0);
}

void TestMainWindow::shortcuts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("toolTip");

    const auto row = [](const char *name, const QKeySequence &shortcut, const QString &text) {
        QTest::newRow(name) << name << shortcut
                            << QStringLiteral("%1 (%2)").arg(
                                   text, shortcut.toString(QKeySequence::NativeText));
    };
    row("actionConnect", QKeySequence(Qt::CTRL | Qt::Key_K), QStringLiteral("Connect"));
    row("actionDisconnect", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K),
        QStringLiteral("Disconnect"));
    row("actionStart", QKeySequence(Qt::Key_F5), QStringLiteral("Start"));
    row("actionStop", QKeySequence(Qt::SHIFT | Qt::Key_F5), QStringLiteral("Stop"));
    row("actionExport", QKeySequence(Qt::CTRL | Qt::Key_E), QStringLiteral("Export"));
    row("actionImport", QKeySequence(QKeySequence::Open), QStringLiteral("Import"));
    row("actionItemNew", QKeySequence(QKeySequence::New), QStringLiteral("New"));
    row("actionManual", QKeySequence(QKeySequence::HelpContents), QStringLiteral("Manual"));
}

void TestMainWindow::shortcuts()
{
    QFETCH(QString, name);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, toolTip);
    QAction *a = action(*window, qPrintable(name));
    QVERIFY(!shortcut.isEmpty());
    QCOMPARE(a->shortcut(), shortcut);
    QCOMPARE(a->toolTip(), toolTip);
    // Every one sits in a menu, which shows the shortcut beside the text.
    bool inMenu = false;
    for (QMenu *menu : window->menuBar()->findChildren<QMenu *>())
        inMenu = inMenu || menu->actions().contains(a);
    QVERIFY(inMenu);
}

void TestMainWindow::shortcutsWork()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QMetaObject::invokeMethod(gauge(), "emitOpened");
    QTest::keyClick(window.get(), Qt::Key_F5);
    QVERIFY(action(*window, "actionStop")->isEnabled());
    QTest::keyClick(window.get(), Qt::Key_F5, Qt::ShiftModifier);
    QVERIFY(!action(*window, "actionStop")->isEnabled());

    // New works whatever row of the tree is current.
    tree(*window)->setCurrentIndex(tree(*window)->model()->index(0, 0));
    answerNextModal([](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
    QTest::keySequence(window.get(), QKeySequence::New);
    QCOMPARE(label(*window, "lcdItem"), QStringLiteral("Measure2"));
}

void TestMainWindow::statusBarShowsTheConnection()
{
    auto *state = window->statusBar()->findChild<QLabel *>(QStringLiteral("lblConnection"));
    QVERIFY(state);
    QCOMPARE(state->text(), QStringLiteral("Not connected"));
    QMetaObject::invokeMethod(gauge(), "emitOpened");
    QCOMPARE(state->text(), QStringLiteral("Connected"));
    action(*window, "actionStart")->trigger();
    QCOMPARE(state->text(), QStringLiteral("Recording into Measure1"));
    action(*window, "actionStop")->trigger();
    QCOMPARE(state->text(), QStringLiteral("Connected"));
    QMetaObject::invokeMethod(gauge(), "emitClosed");
    QCOMPARE(state->text(), QStringLiteral("Not connected"));
}

void TestMainWindow::statusBarShowsTheLatestMessage()
{
    auto *message = window->statusBar()->findChild<QLabel *>(QStringLiteral("lblMessage"));
    QVERIFY(message);
    QMetaObject::invokeMethod(gauge(), "emitMessage", Q_ARG(QString, QStringLiteral("first")));
    QMetaObject::invokeMethod(gauge(), "emitMessage", Q_ARG(QString, QStringLiteral("second")));
    QCOMPARE(message->text(), QStringLiteral("second"));
}

void TestMainWindow::messageListOpensFromTheMenuAndTheStatusBar()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("listWidget"));
    QVERIFY(!list->isVisible());
    action(*window, "actionMessages")->trigger();
    QVERIFY(list->isVisible());
    auto *button = window->statusBar()->findChild<QToolButton *>(QStringLiteral("btnMessages"));
    QVERIFY(button && button->isVisible());
    QCOMPARE(button->defaultAction(), action(*window, "actionMessages"));
    button->click();
    QVERIFY(!list->isVisible());
}

void TestMainWindow::livePanelNamesTheItemAndItsNewestReading()
{
    startAcquiring(*window);
    emitReading(125, QStringLiteral("125"), QStringLiteral("\u03BCm"), QStringLiteral("NFe"));
    QCOMPARE(label(*window, "lcdValue"), QStringLiteral("125"));
    QCOMPARE(label(*window, "lcdBasis"), QStringLiteral("NFe"));

    addItem(*window, QStringLiteral("Bridge"));
    QCOMPARE(label(*window, "lcdItem"), QStringLiteral("Bridge"));
    QCOMPARE(label(*window, "lcdValue"), QString());
    QCOMPARE(label(*window, "lcdBasis"), QString());
    QCOMPARE(label(*window, "lcdNum"), QStringLiteral("Num:0"));

    // Back on the first item: its newest reading again.
    const QModelIndex first =
        tree(*window)->model()->index(0, 0, tree(*window)->model()->index(1, 0));
    QMetaObject::invokeMethod(window.get(), "itemSetToActive", Q_ARG(QModelIndex, first));
    QCOMPARE(label(*window, "lcdItem"), QStringLiteral("Measure1"));
    QCOMPARE(label(*window, "lcdValue"), QStringLiteral("125"));
    QCOMPARE(label(*window, "lcdBasis"), QStringLiteral("NFe"));

    tree(*window)->setCurrentIndex(first);
    answerNextModal([](QWidget *dialog) {
        dialog->findChild<QLineEdit *>()->setText(QStringLiteral("Deck"));
        static_cast<QDialog *>(dialog)->accept();
    });
    action(*window, "actionItemRename")->trigger();
    QCOMPARE(label(*window, "lcdItem"), QStringLiteral("Deck"));
}

void TestMainWindow::liveValueIsTheLargestTextAndGrows()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *value = window->findChild<LiveValueLabel *>(QStringLiteral("lcdValue"));
    const int before = QFontInfo(value->font()).pixelSize();
    QVERIFY(before >= 2 * QFontInfo(window->font()).pixelSize());
    for (QWidget *other : window->findChildren<QWidget *>()) {
        if (other != value && other->isVisible())
            QVERIFY2(QFontInfo(other->font()).pixelSize() < before,
                     qPrintable(other->objectName()));
    }

    auto *splitter = window->findChild<QSplitter *>(QStringLiteral("splitter_2"));
    window->resize(1600, 1000);
    splitter->setSizes({700, 900});
    QTRY_VERIFY(QFontInfo(value->font()).pixelSize() > before);
}

void TestMainWindow::liveValueFits_data()
{
    QTest::addColumn<QSize>("box");
    QTest::newRow("narrow and tall") << QSize(150, 400);
    QTest::newRow("wide and flat") << QSize(800, 60);
    QTest::newRow("large") << QSize(600, 300);
}

void TestMainWindow::liveValueFits()
{
    QFETCH(QSize, box);
    QFont font = window->font();
    const int pixels = LiveValueLabel::fittingPixelSize(font, QStringLiteral("0000.00"), box);
    font.setPixelSize(pixels);
    QVERIFY(pixels >= LiveValueLabel::MinPixelSize);
    QVERIFY(QFontMetrics(font).horizontalAdvance(QStringLiteral("0000.00")) <= box.width());
    QVERIFY(pixels <= box.height());
    // A larger box never gives a smaller font.
    QVERIFY(LiveValueLabel::fittingPixelSize(font, QStringLiteral("0000.00"), box * 2) > pixels);
}

void TestMainWindow::manualProblemsAreReported_data()
{
    QTest::addColumn<bool>("manualThere");
    QTest::addColumn<int>("viewerExitCode"); // -1: no viewer program at all
    QTest::addColumn<QString>("message");    // %1: the manual's path; empty: no message

    QTest::newRow("no manual") << false << 0 << "The manual %1 was not found.";
    QTest::newRow("no PDF viewer")
        << true << 3 << "No program to show PDF files was found.\nThe manual is %1.";
    QTest::newRow("no xdg-open") << true << -1
                                 << "No program to show PDF files was found.\nThe manual is %1.";
    QTest::newRow("viewer opens it") << true << 0 << QString();
}

void TestMainWindow::manualProblemsAreReported()
{
    QFETCH(bool, manualThere);
    QFETCH(int, viewerExitCode);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString manual = dir.filePath(QStringLiteral("Software User Manual.pdf"));
    if (manualThere) {
        QFile pdf(manual);
        QVERIFY(pdf.open(QIODevice::WriteOnly));
    }
    // A stand-in for the desktop's opener that notes what it was asked to open.
    const QString opened = dir.filePath(QStringLiteral("opened.txt"));
    if (viewerExitCode >= 0) {
        QFile opener(dir.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                         .arg(opened)
                         .arg(viewerExitCode)
                         .toUtf8());
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    const QString current = QDir::currentPath();
    qputenv("PATH", QFile::encodeName(dir.path()));
    QDir::setCurrent(dir.path());

    // Answers a message whenever one comes; none may come at all.
    QString shown;
    QTimer answer;
    answer.setInterval(0);
    connect(&answer, &QTimer::timeout, [&shown]() {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                shown = box->text();
            modal->close();
        }
    });
    answer.start();
    action(*window, "actionManual")->trigger();
    if (message.isEmpty()) {
        QTRY_VERIFY(QFileInfo::exists(opened));
        QTest::qWait(50);
    } else {
        QTRY_VERIFY(!shown.isEmpty());
    }
    qputenv("PATH", path);
    QDir::setCurrent(current);

    QCOMPARE(shown, message.isEmpty() ? QString() : message.arg(manual));
    if (message.isEmpty()) {
        QFile file(opened);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), manual);
    }
}

void TestMainWindow::jobDetailsDialog_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("entered and kept") << true;
    QTest::newRow("cancelled") << false;
}

void TestMainWindow::jobDetailsDialog()
{
    QFETCH(bool, accept);
    QTemporaryDir dir;
    const QString logoPath = dir.filePath(QStringLiteral("logo.png"));
    QImage logo(1600, 400, QImage::Format_ARGB32);
    logo.fill(QColor(20, 60, 160, 200));
    QVERIFY(logo.save(logoPath));
    auto *items = window->findChild<ItemStore *>();
    JobDetails before;
    before.setValue(JobDetails::Company, QStringLiteral("Before"));
    items->setJobDetails(before);

    // Every field gets a text of its own, the free texts over several lines.
    JobDetails entered;
    for (int field = 0; field < JobDetails::FieldCount; ++field) {
        const auto f = static_cast<JobDetails::Field>(field);
        entered.setValue(f, JobDetails::isMultiLine(f)
                                ? QStringLiteral("Line %1\nالموقع 現場").arg(field)
                                : QStringLiteral("Field %1").arg(field));
    }
    QString shownCompany;
    bool previewShown = false;
    answerNext<JobDetailsDialog>([&](JobDetailsDialog *dialog) {
        shownCompany = dialog->findChild<QLineEdit *>(QStringLiteral("company"))->text();
        for (int field = 0; field < JobDetails::FieldCount; ++field) {
            const auto f = static_cast<JobDetails::Field>(field);
            QWidget *edit = dialog->findChild<QWidget *>(JobDetails::key(f));
            if (auto *lines = qobject_cast<QPlainTextEdit *>(edit)) {
                lines->setPlainText(entered.value(f));
            } else {
                static_cast<QLineEdit *>(edit)->clear();
                QTest::keyClicks(edit, entered.value(f));
            }
        }
        chooseFile(logoPath);
        dialog->findChild<QPushButton *>(QStringLiteral("chooseLogo"))->click();
        previewShown = !dialog->findChild<QLabel *>(QStringLiteral("logoPreview"))
                            ->pixmap(Qt::ReturnByValue)
                            .isNull() &&
                       dialog->findChild<QPushButton *>(QStringLiteral("removeLogo"))->isEnabled();
        dialog->findChild<QDialogButtonBox *>()
            ->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
            ->click();
    });
    action(*window, "actionJobDetails")->trigger();

    QCOMPARE(shownCompany, QStringLiteral("Before"));
    QVERIFY(previewShown);
    if (!accept) {
        QVERIFY(items->jobDetails() == before);
        return;
    }
    // The logo was brought to its size, and kept as a PNG for its transparency.
    const QImage kept = QImage::fromData(items->jobDetails().logo(), "png");
    QCOMPARE(kept.size(), QSize(1000, 250));
    QVERIFY(kept.hasAlphaChannel());
    entered.setLogo(items->jobDetails().logo());
    QVERIFY(items->jobDetails() == entered);

    // The next start finds them in the workspace.
    window.reset();
    window = std::make_unique<Widget>();
    QVERIFY(window->findChild<ItemStore *>()->jobDetails() == entered);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
