// The table's messages filled with values, as every message box and label shows them, and the
// two halves of a command's prompt. Links Qt Core only.
#include "Ids.h"
#include "ResourceStrings.h"

#include <QTest>

// Pins down how message texts are filled and how a command's prompt splits. The filling rules are
// tried first on made-up formats, one row of the data slot per run of its test slot, and then on
// messages looked up by id, so a failure in the second group alone points to the table or the
// lookup.
class TestResourceStrings : public QObject {
    Q_OBJECT
private slots:
    void formatText_data();
    void formatText();
    void tableMessagesAreFilled();
    void promptHalves();
};

void TestResourceStrings::formatText_data() {
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("shown");
    const QStringList none;
    QTest::newRow("no places") << "Beach" << QStringList{"x"} << "Beach";
    QTest::newRow("empty") << "" << none << "";
    QTest::newRow("%s") << "Delete \"%s\"?" << QStringList{"Beach"} << "Delete \"Beach\"?";
    QTest::newRow("%s in order") << "%s to %s" << QStringList{"a", "b"} << "a to b";
    QTest::newRow("%d and %u") << "%s ended with error %d (%u)" << QStringList{"mail", "3", "4"}
                               << "mail ended with error 3 (4)";
    QTest::newRow("%%") << "100%% of %s" << QStringList{"it"} << "100% of it";
    // A doubled percent is used up as a pair before the next letter is looked at, so the s and the
    // 1 stay plain text and the value goes unused.
    QTest::newRow("%% before a place letter") << "%%s %%1" << QStringList{"x"} << "%s %1";
    QTest::newRow("lone % kept") << "50% off, 5%" << none << "50% off, 5%";
    QTest::newRow("unknown place kept") << "%x%s" << QStringList{"a"} << "%xa";
    // Places beyond the end of the list become empty text while the words around them stay: only
    // "a" is given, so the second %s and the %d vanish.
    QTest::newRow("too few values") << "%s and %s, %d" << QStringList{"a"} << "a and , ";
    QTest::newRow("no values") << "Items (%d):" << none << "Items ():";
    // A numbered place names its value and may repeat, whereas each %s takes the next value in the
    // list.
    QTest::newRow("%1 twice") << "Undo: %1\nUndo %1" << QStringList{"Typing"}
                              << "Undo: Typing\nUndo Typing";
    QTest::newRow("%1 %2 out of order") << "%2 then %1" << QStringList{"a", "b"} << "b then a";
    QTest::newRow("%2 missing") << "%1 in %2: %3" << QStringList{"a", "b"} << "a in b: ";
    // Inserted text must not be scanned again. Replacing %1 and then searching the result for %2
    // would also change the %2 that came in with the first value.
    QTest::newRow("values are not formats")
        << "%1 and %2" << QStringList{"%2 %s %%", "b"} << "%2 %s %% and b";
    QTest::newRow("%s value not a format")
        << "\"%s\" to \"%s\"" << QStringList{"a %s.jpg", "b.jpg"} << "\"a %s.jpg\" to \"b.jpg\"";
}

void TestResourceStrings::formatText() {
    QFETCH(QString, format);
    QFETCH(QStringList, values);
    QFETCH(QString, shown);
    QCOMPARE(FormatText(format, values), shown);
}

void TestResourceStrings::tableMessagesAreFilled() {
    QCOMPARE(FormatResString(ids::IDS_ASK_TO_SAVE, {"Beach.abm"}), "Save changes to Beach.abm?");
    QCOMPARE(FormatResString(1016, {"12"}), "&Items Found (12):");
    QCOMPARE(FormatResString(1035, {"a %s.jpg", "C:\\b.jpg"}),
             QStringLiteral("Cannot rename picture file \"a %s.jpg\" to \"C:\\b.jpg\""));
    QCOMPARE(FormatResString(1031, {"C:\\x.jpg"}),
             QStringLiteral("Delete picture file \"C:\\x.jpg\"?"));
    // An id with no string gives an empty result, and the unused value does not show up in it.
    QVERIFY(FormatResString(0x7ffe, {"x"}).isEmpty());
}

void TestResourceStrings::promptHalves() {
    // Joining the halves with one newline must rebuild the stored string, so neither half may keep
    // the separator or lose text.
    QCOMPARE(PromptStatusText(ids::ID_FILE_OPEN) + '\n' + PromptTipText(ids::ID_FILE_OPEN),
             LoadResString(ids::ID_FILE_OPEN));
    QVERIFY(!PromptTipText(ids::ID_FILE_OPEN).isEmpty());
}

QTEST_GUILESS_MAIN(TestResourceStrings)
#include "tst_resource_strings.moc"
