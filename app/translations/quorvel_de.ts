<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>Shows an outline file as a tree that filters itself as you type into its search box.</source>
        <translation>Zeigt eine Gliederungsdatei als Baum, der sich beim Tippen in sein Suchfeld selbst filtert.</translation>
    </message>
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
</context>
</TS>
