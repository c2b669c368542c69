// The shared widgets: row colours of the list, the balloon's closing rules, the link label and
// the checks on outside addresses.
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "widgets/balloon_msg.h"
#include "widgets/cool_list_ctrl.h"
#include "widgets/explorer.h"
#include "widgets/hyper_link.h"

namespace vexa {

class WidgetsTest : public QObject {
  Q_OBJECT

  static QColor RowBackground(CCoolListCtrl& list, int row) {
    const QImage image = list.viewport()->grab().toImage();
    const QRect cell = list.visualRect(list.model()->index(row, 1));
    return image.pixelColor(cell.left() + 3, cell.center().y());
  }

 private slots:
  void rowsAlternateAndTheFocusedRowIsBlue() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new CCoolListCtrl(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(list);
    layout->addWidget(other);
    list->SetColumns({QStringLiteral("a"), QStringLiteral("b")}, {60, 200});
    for (int r = 0; r < 3; ++r) list->AppendRow({QString::number(r), QString()});
    window.resize(320, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list->SelectOnly(2);
    QCOMPARE(RowBackground(*list, 0), CCoolListCtrl::kEvenRow);
    QCOMPARE(RowBackground(*list, 1), CCoolListCtrl::kOddRow);
    QCOMPARE(RowBackground(*list, 2), CCoolListCtrl::kFocusRow);
    // The focus moves to another control: the row keeps its mark.
    other->setFocus();
    QCOMPARE(RowBackground(*list, 2), CCoolListCtrl::kFocusRow);
    QCOMPARE(list->FirstSelectedRow(), 2);
  }

  void cutCellsShowTheirWholeTextAsATooltip() {
    CCoolListCtrl list;
    list.SetColumns({QStringLiteral("a"), QStringLiteral("b")}, {40, 300});
    list.AppendRow({QStringLiteral("城塞护石(2,攻击:5,会心:3)"), QStringLiteral("短")});
    list.resize(400, 200);
    list.show();
    const QRect cut = list.visualRect(list.model()->index(0, 0));
    const QRect whole = list.visualRect(list.model()->index(0, 1));
    QCOMPARE(list.CutText(cut.center()), QStringLiteral("城塞护石(2,攻击:5,会心:3)"));
    QCOMPARE(list.CutText(whole.center()), QString());
    QCOMPARE(list.CutText(QPoint(5, 190)), QString());  // below the rows
  }

  void balloonIsCutToItsShapeAndLeavesTheAnchorFree() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.resize(300, 200);
    window.show();
    CXBalloonMsg balloon;
    balloon.Show(QStringLiteral("提示"), QStringLiteral("可输入技能拼音首字母"), edit, &window,
                 CXBalloonMsg::kInformation, true, 10, true);
    QWidget* shown = balloon.Window();
    QVERIFY(shown);
    const QRegion mask = shown->mask();
    QVERIFY(!mask.isEmpty());
    QVERIFY(mask.contains(QPoint(shown->width() / 2, shown->height() / 2)));  // the box
    QVERIFY(mask.contains(QPoint(24, 8)));                                    // the stem
    QVERIFY(!mask.contains(QPoint(shown->width() - 4, 3)));  // beside the stem: nothing
    // The balloon starts below its anchor.
    QVERIFY(shown->geometry().top() >= edit->mapToGlobal(QPoint(0, edit->height())).y() - 1);
  }

  void balloonClosesByItselfAndOnInput() {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    CXBalloonMsg balloon;
    QSignalSpy returns(edit, &QLineEdit::returnPressed);

    // Nothing is shown for an empty text.
    balloon.Show(QStringLiteral("提示"), QString(), edit, &window, CXBalloonMsg::kInformation, true,
                 10, true);
    QVERIFY(!balloon.IsShown());
    QVERIFY(!balloon.Window());

    // A letter closes it and still reaches the focused control.
    balloon.Show(QStringLiteral("提示"), QStringLiteral("第一行\n第二行"), edit, &window,
                 CXBalloonMsg::kInformation, true, 10, true);
    QVERIFY(balloon.IsShown());
    QTest::keyClick(edit, Qt::Key_Shift);  // a modifier alone does nothing
    QVERIFY(balloon.IsShown());
    QTest::keyClick(edit, Qt::Key_A);
    QVERIFY(!balloon.IsShown());
    QCOMPARE(edit->text(), QStringLiteral("a"));

    // Enter closes it and is swallowed.
    balloon.Show(QString(), QStringLiteral("hint"), edit, &window, CXBalloonMsg::kNoIcon, false, 10,
                 false);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(!balloon.IsShown());
    QCOMPARE(returns.count(), 0);

    // A mouse press anywhere closes it; showing another replaces the first.
    balloon.Show(QString(), QStringLiteral("hint"), edit, &window, CXBalloonMsg::kWarning, true, 10,
                 false);
    QWidget* first = balloon.Window();
    balloon.Show(QString(), QStringLiteral("again"), edit, &window, CXBalloonMsg::kWarning, true,
                 10, false);
    QVERIFY(balloon.Window() != first);
    QTest::mouseClick(edit, Qt::LeftButton);
    QVERIFY(!balloon.IsShown());

    // The time-out closes an untouched balloon.
    balloon.Show(QString(), QStringLiteral("hint"), edit, &window, CXBalloonMsg::kError, true, 1,
                 false);
    QVERIFY(balloon.IsShown());
    QTRY_VERIFY_WITH_TIMEOUT(!balloon.IsShown(), 2500);
  }

  void linkReportsAReleaseOverIt() {
    CHyperLink link(QStringLiteral("设置护石"));
    link.resize(80, 20);
    link.show();
    QSignalSpy clicks(&link, &CHyperLink::clicked);
    QTest::mouseClick(&link, Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QTest::mouseClick(&link, Qt::RightButton);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(link.font().underline());
    QCOMPARE(link.palette().color(QPalette::WindowText), CHyperLink::kLinkColour);
    QCOMPARE(link.cursor().shape(), Qt::PointingHandCursor);
  }

  void onlyWebAddressesAreOpened() {
    const struct {
      const char* address;
      bool web;
    } cases[] = {
        {"https://talq.example.com/", true},
        {"http://talq.example.com/a?b=c", true},
        {"HTTPS://talq.example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://talq.example.com/", false},
        {"", false},
        {"https://", false},
    };
    for (const auto& c : cases) QCOMPARE(IsWebAddress(QUrl(QString::fromUtf8(c.address))), c.web);
  }
};

}  // namespace vexa

QTEST_MAIN(vexa::WidgetsTest)
#include "widgets_test.moc"
