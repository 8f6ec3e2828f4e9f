// The window tests' view of a form on Qt: its widgets, and QTest's mouse and keys.

#include "tests/support/form_driver.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "platform/codepage.h"
#include "platform/gui/qt/form.h"
#include "platform/gui/qt/message_box.h"
#include "platform/gui/qt/picture_box.h"
#include "platform/gui/qt/toolkit_text.h"
#include "platform/gui/window_thread.h"

namespace tavelloq::platform::gui::test {
namespace {

Rectangle RectangleOf(const QRect& rect) {
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

ControlKind KindOf(const QWidget& widget, bool* known) {
    *known = true;
    if (widget.inherits("QLineEdit")) {
        return ControlKind::EditBox;
    }
    if (widget.inherits("QLabel")) {
        return ControlKind::Label;
    }
    if (widget.inherits("QPushButton")) {
        return ControlKind::PushButton;
    }
    if (widget.inherits("tavelloq::platform::gui::PictureBoxWidget")) {
        return ControlKind::PictureBox;
    }
    if (widget.inherits("QTreeWidget")) {
        return ControlKind::ReportList;
    }
    *known = false;
    return ControlKind::Label;
}

QList<QMessageBox*> ProgramBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible() &&
            box->objectName() == QString::fromUtf8(MessageBoxObjectName)) {
            boxes.append(box);
        }
    }
    return boxes;
}

}  // namespace

Text Gbk(const char* utf8) {
    return Utf8ToGbk(utf8);
}

struct FormDriver::Impl {
    QWidget& window;

    QWidget* Find(const Text& name) const { return window.findChild<QWidget*>(ToQString(name)); }
    // The widget that takes the mouse: a list's viewport, the widget itself otherwise.
    QWidget* MouseTarget(const Text& name) const {
        QWidget* widget = Find(name);
        if (auto* list = qobject_cast<QTreeWidget*>(widget)) {
            return list->viewport();
        }
        return widget;
    }
    QTreeWidget* List(const Text& name) const { return qobject_cast<QTreeWidget*>(Find(name)); }
    QPoint RowCentre(const Text& name, int row) const {
        QTreeWidget* list = List(name);
        QTreeWidgetItem* item = list != nullptr ? list->topLevelItem(row) : nullptr;
        EXPECT_NE(item, nullptr) << "no row " << row;
        if (item == nullptr) {
            return {};
        }
        list->scrollToItem(item);
        return list->visualItemRect(item).center();
    }
    void Mouse(const Text& name,
               void (*act)(QWidget*, Qt::MouseButton, Qt::KeyboardModifiers, QPoint, int),
               Qt::MouseButton button, QPoint at = {}) const {
        QWidget* target = MouseTarget(name);
        EXPECT_NE(target, nullptr) << GbkToUtf8(name);
        if (target != nullptr) {
            act(target, button, {}, at, -1);
        }
    }
};

FormDriver::FormDriver(Form& form) : impl_(new Impl{WidgetOf(form)}) {}
FormDriver::~FormDriver() = default;

bool FormDriver::WaitUntilShown() {
    return QTest::qWaitForWindowExposed(&impl_->window);
}

Text FormDriver::Caption() const {
    return FromQString(impl_->window.windowTitle());
}

bool FormDriver::Visible() const {
    return impl_->window.isVisible();
}

Rectangle FormDriver::OuterRectangle() const {
    return RectangleOf(impl_->window.frameGeometry());
}

bool FormDriver::TakesInput() const {
    QWidget* modal = QApplication::activeModalWidget();
    return modal == nullptr || modal == &impl_->window;
}

int FormDriver::ControlCount() const {
    int count = 0;
    for (QWidget* child : impl_->window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        bool known = false;
        KindOf(*child, &known);
        count += known ? 1 : 0;
    }
    return count;
}

ControlSight FormDriver::Control(const Text& name) const {
    ControlSight sight;
    QWidget* widget = impl_->Find(name);
    if (widget == nullptr) {
        return sight;
    }
    sight.kind = KindOf(*widget, &sight.found);
    sight.childOfWindow = widget->parentWidget() == &impl_->window;
    sight.place = RectangleOf(widget->geometry());
    sight.visible = widget->isVisible();
    sight.tooltip = FromQString(widget->toolTip());
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        sight.text = FromQString(edit->text());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        sight.text = FromQString(label->text());
        sight.plainOneLine = label->textFormat() == Qt::PlainText && !label->wordWrap();
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        sight.text = FromQString(button->text());
    } else if (auto* list = qobject_cast<QTreeWidget*>(widget)) {
        for (int i = 0; i < list->columnCount(); ++i) {
            sight.columns.push_back(
                {FromQString(list->headerItem()->text(i)), list->header()->sectionSize(i)});
        }
        sight.singleRowSelection = list->selectionMode() == QAbstractItemView::SingleSelection &&
                                   list->selectionBehavior() == QAbstractItemView::SelectRows;
    }
    return sight;
}

void FormDriver::Click(const Text& name) {
    impl_->Mouse(name, QTest::mouseClick, Qt::LeftButton);
}

void FormDriver::RightClick(const Text& name) {
    impl_->Mouse(name, QTest::mouseClick, Qt::RightButton);
}

void FormDriver::DoubleClick(const Text& name) {
    impl_->Mouse(name, QTest::mouseDClick, Qt::LeftButton);
}

void FormDriver::Press(const Text& name) {
    impl_->Mouse(name, QTest::mousePress, Qt::LeftButton);
}

void FormDriver::Release(const Text& name) {
    impl_->Mouse(name, QTest::mouseRelease, Qt::LeftButton);
}

void FormDriver::PressRow(const Text& name, int row) {
    impl_->Mouse(name, QTest::mousePress, Qt::LeftButton, impl_->RowCentre(name, row));
}

void FormDriver::ReleaseRow(const Text& name, int row) {
    impl_->Mouse(name, QTest::mouseRelease, Qt::LeftButton, impl_->RowCentre(name, row));
}

void FormDriver::ClickRow(const Text& name, int row) {
    impl_->Mouse(name, QTest::mouseClick, Qt::LeftButton, impl_->RowCentre(name, row));
}

void FormDriver::RightClickRow(const Text& name, int row) {
    impl_->Mouse(name, QTest::mouseClick, Qt::RightButton, impl_->RowCentre(name, row));
}

void FormDriver::ClickBelowRows(const Text& name) {
    QTreeWidget* list = impl_->List(name);
    ASSERT_NE(list, nullptr);
    const QPoint empty(list->viewport()->width() / 2, list->viewport()->height() - 5);
    ASSERT_EQ(list->itemAt(empty), nullptr) << "rows reach the bottom of the list";
    impl_->Mouse(name, QTest::mouseClick, Qt::LeftButton, empty);
}

void FormDriver::Type(const Text& name, const std::string& ascii) {
    QWidget* widget = impl_->Find(name);
    ASSERT_NE(widget, nullptr);
    QTest::keyClicks(widget, QString::fromStdString(ascii));
}

std::vector<std::vector<Text>> FormDriver::Rows(const Text& name) const {
    std::vector<std::vector<Text>> rows;
    QTreeWidget* list = impl_->List(name);
    if (list == nullptr) {
        return rows;
    }
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        std::vector<Text> cells;
        for (int column = 0; column < list->columnCount(); ++column) {
            cells.push_back(FromQString(item->text(column)));
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

int FormDriver::SelectedRow(const Text& name) const {
    QTreeWidget* list = impl_->List(name);
    if (list == nullptr) {
        return -1;
    }
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

Size FormDriver::ShownImageSize(const Text& name) const {
    auto* picture = qobject_cast<PictureBoxWidget*>(impl_->Find(name));
    if (picture == nullptr || picture->image().isNull()) {
        return {};
    }
    // As painted: scaled down to the contents, aspect kept.
    QSize size = picture->image().size();
    const QSize area = picture->contentsRect().size();
    if (size.width() > area.width() || size.height() > area.height()) {
        size.scale(area, Qt::KeepAspectRatio);
    }
    return {size.width(), size.height()};
}

Rgb FormDriver::PaintedPixel(const Text& name, int x, int y) const {
    QWidget* widget = impl_->Find(name);
    if (widget == nullptr) {
        return {};
    }
    const QImage shown = widget->grab().toImage();
    const QColor colour = shown.pixelColor(x, y);
    return {colour.red(), colour.green(), colour.blue()};
}

Size FormDriver::ClientSize(const Text& name) const {
    QWidget* widget = impl_->Find(name);
    return widget != nullptr ? Size{widget->width(), widget->height()} : Size{};
}

namespace {

MessageBoxSight SightOf(QMessageBox* box) {
    return {
        .caption = FromQString(box->windowTitle()),
        .text = FromQString(box->text()),
        .errorIcon = box->icon() == QMessageBox::Critical,
        .buttons = static_cast<int>(box->buttons().size()),
        .okButton = box->button(QMessageBox::Ok) != nullptr,
        .owned = box->parentWidget() != nullptr,
    };
}

void PressOk(QMessageBox* box) {
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
    } else {
        box->accept();
    }
}

}  // namespace

std::vector<MessageBoxSight> OpenMessageBoxes() {
    std::vector<MessageBoxSight> sights;
    for (QMessageBox* box : ProgramBoxes()) {
        sights.push_back(SightOf(box));
    }
    return sights;
}

void PressOkInMessageBoxes() {
    for (QMessageBox* box : ProgramBoxes()) {
        PressOk(box);
    }
}

std::vector<MessageBoxSight> DismissMessageBoxes() {
    std::vector<MessageBoxSight> sights;
    for (QMessageBox* box : ProgramBoxes()) {
        sights.push_back(SightOf(box));
        PressOk(box);
    }
    return sights;
}

void CloseMessageBoxes() {
    for (QMessageBox* box : ProgramBoxes()) {
        box->close();
    }
}

// Unlike QTest::qWaitFor it does not sleep between rounds, so calls of other
// threads are carried out as fast as they come.
bool RunEventsUntil(const std::function<bool()>& done, int timeoutMs) {
    if (done()) {
        return true;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(1);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

void RunLater(int milliseconds, std::function<void()> job) {
    QTimer::singleShot(milliseconds, QCoreApplication::instance(), std::move(job));
}

int RunWindowTests(int argc, char** argv) {
    // Also when the test list is read at build time, where no display is set.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt's own event dispatcher instead of GLib's: GLib is not built with the
    // thread sanitizer, and the threads of Qt's pools would show its insides.
    qputenv("QT_NO_GLIB", "1");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    InstallWindowThread();
    return RUN_ALL_TESTS();
}

}  // namespace tavelloq::platform::gui::test
