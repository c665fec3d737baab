<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>Displays help on commandline options.</source>
        <translation>Zeigt die Hilfe zu den Befehlszeilenoptionen.</translation>
    </message>
    <message>
        <source>Displays version information.</source>
        <translation>Zeigt die Versionsinformation.</translation>
    </message>
    <message>
        <source>An outline file to load after the start.</source>
        <translation>Eine Gliederungsdatei, die nach dem Start geladen wird.</translation>
    </message>
    <message>
        <source>Only one file can be loaded.</source>
        <translation>Es kann nur eine Datei geladen werden.</translation>
    </message>
    <message>
        <source>Shows an outline file as a tree that filters itself as you type into its search box.

Editing keys in the tree: F2 rename, Insert or Ctrl+N new sibling, Ctrl+Shift+N new
child, Delete delete, Alt+Up/Alt+Down move up/down, Alt+Right indent, Alt+Left
outdent, Ctrl+Z undo, Ctrl+Shift+Z or Ctrl+Y redo.</source>
        <translation>Zeigt eine Gliederungsdatei als Baum, der sich beim Tippen in sein Suchfeld filtert.

Tasten zum Bearbeiten im Baum: F2 umbenennen, Einfg oder Strg+N neuer Nachbar,
Strg+Umschalt+N neues Kind, Entf löschen, Alt+Auf/Alt+Ab nach oben/unten,
Alt+Rechts einrücken, Alt+Links ausrücken, Strg+Z rückgängig, Strg+Umschalt+Z
oder Strg+Y wiederholen.</translation>
    </message>
</context>
<context>
    <name>EditCommands</name>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>New sibling</source>
        <translation>Neuer Nachbar</translation>
    </message>
    <message>
        <source>New child</source>
        <translation>Neues Kind</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Nach oben</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Nach unten</translation>
    </message>
    <message>
        <source>Indent</source>
        <translation>Einrücken</translation>
    </message>
    <message>
        <source>Outdent</source>
        <translation>Ausrücken</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Save changes?</source>
        <translation>Änderungen speichern?</translation>
    </message>
    <message>
        <source>New item</source>
        <translation>Neuer Eintrag</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
</context>
<context>
    <name>TFormSearchTreeview</name>
    <message>
        <source>Quorvel</source>
        <translation>Quorvel</translation>
    </message>
    <message>
        <source>Search Box</source>
        <translation>Suchfeld</translation>
    </message>
    <message>
        <source>Load from file</source>
        <translation>Aus Datei laden</translation>
    </message>
    <message>
        <source>Save to file</source>
        <translation>In Datei speichern</translation>
    </message>
    <message>
        <source>Select file</source>
        <translation>Datei wählen</translation>
    </message>
    <message>
        <source>ToolPalette data</source>
        <translation>ToolPalette</translation>
    </message>
    <message>
        <source>Multi-level data</source>
        <translation>Mehrstufig</translation>
    </message>
    <message>
        <source>Outline</source>
        <translation>Gliederung</translation>
    </message>
    <message>
        <source>Right-click for the files loaded last</source>
        <translation>Rechtsklick für die zuletzt geladenen Dateien</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an outline file (UTF-16LE) but reads as UTF-8 text.
Open it as UTF-8 text?</source>
        <translation>„%1“ ist keine Gliederungsdatei (UTF-16LE), sondern liest sich als UTF-8-Text.
Als UTF-8-Text öffnen?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; was opened as UTF-8 text. Saving writes it as an outline file (UTF-16LE) instead.
Save it all the same?</source>
        <translation>„%1“ wurde als UTF-8-Text geöffnet. Speichern schreibt sie stattdessen als Gliederungsdatei (UTF-16LE).
Trotzdem speichern?</translation>
    </message>
    <message>
        <source>No files loaded yet</source>
        <translation>Noch keine Dateien geladen</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has changed on disk.
Load it again? What the tree shows now is replaced.</source>
        <translation>„%1“ wurde auf dem Datenträger geändert.
Erneut laden? Was der Baum jetzt zeigt, wird ersetzt.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; selected</source>
        <translation>„%1“ ausgewählt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; has changed on disk.
Load it again? The tree has changes of yours that are not saved.</source>
        <translation>„%1“ wurde auf dem Datenträger geändert.
Erneut laden? Der Baum enthält ungespeicherte Änderungen von Ihnen.</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>Keine Treffer</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
</context>
<context>
    <name>TMatchCountLabel</name>
    <message>
        <source>1 match</source>
        <translation>1 Treffer</translation>
    </message>
    <message>
        <source>%1 matches</source>
        <translation>%1 Treffer</translation>
    </message>
</context>
</TS>
