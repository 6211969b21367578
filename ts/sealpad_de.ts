<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AddSubkeyDialog</name>
    <message>
        <source>Add Subkey</source>
        <translation>Unterschlüssel hinzufügen</translation>
    </message>
    <message>
        <source>Never Expire</source>
        <translation>Läuft nie ab</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>Verwendung:</translation>
    </message>
    <message>
        <source>Algorithm:</source>
        <translation>Algorithmus:</translation>
    </message>
    <message>
        <source>Expiration Date:</source>
        <translation>Ablaufdatum:</translation>
    </message>
    <message>
        <source>New subkey for %1</source>
        <translation>Neuer Unterschlüssel für %1</translation>
    </message>
</context>
<context>
    <name>AddUserIdDialog</name>
    <message>
        <source>Add User ID</source>
        <translation>Benutzer-ID hinzufügen</translation>
    </message>
    <message>
        <source>Make it the primary user ID</source>
        <translation>Zur primären Benutzer-ID machen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>New user ID for %1</source>
        <translation>Neue Benutzer-ID für %1</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>E-Mail-Adresse:</translation>
    </message>
</context>
<context>
    <name>AdvancedTab</name>
    <message>
        <source>Show Steganographic Options.</source>
        <translation>Steganografie-Optionen anzeigen.</translation>
    </message>
    <message>
        <source>Show Steganography Options [Advanced]</source>
        <translation>Steganografie-Optionen anzeigen [Fortgeschritten]</translation>
    </message>
</context>
<context>
    <name>AppearanceTab</name>
    <message>
        <source>small</source>
        <translation>klein</translation>
    </message>
    <message>
        <source>medium</source>
        <translation>mittel</translation>
    </message>
    <message>
        <source>large</source>
        <translation>groß</translation>
    </message>
    <message>
        <source>just text</source>
        <translation>nur Text</translation>
    </message>
    <message>
        <source>just icons</source>
        <translation>nur Symbole</translation>
    </message>
    <message>
        <source>text and icons</source>
        <translation>Text und Symbole</translation>
    </message>
    <message>
        <source>Save window size and position on exit.</source>
        <translation>Fenstergröße und -position beim Beenden speichern.</translation>
    </message>
    <message>
        <source>Icon size</source>
        <translation>Symbolgröße</translation>
    </message>
    <message>
        <source>Icon style</source>
        <translation>Symbolstil</translation>
    </message>
    <message>
        <source>Window state</source>
        <translation>Fensterzustand</translation>
    </message>
</context>
<context>
    <name>AttachmentFolder</name>
    <message>
        <source>The folder is a symbolic link; nothing in it was deleted</source>
        <translation>Der Ordner ist ein symbolischer Link; nichts darin wurde gelöscht</translation>
    </message>
    <message>
        <source>The attachment %1 lies unencrypted in the folder %2. Delete it before quitting?</source>
        <translation>Der Anhang %1 liegt unverschlüsselt im Ordner %2. Vor dem Beenden löschen?</translation>
    </message>
    <message numerus="yes">
        <source>%n attachments lie unencrypted in the folder %1. Delete them before quitting?</source>
        <translation>
            <numerusform>%n Anhang liegt unverschlüsselt im Ordner %1. Vor dem Beenden löschen?</numerusform>
            <numerusform>%n Anhänge liegen unverschlüsselt im Ordner %1. Vor dem Beenden löschen?</numerusform>
        </translation>
    </message>
    <message>
        <source>Unencrypted attachments</source>
        <translation>Unverschlüsselte Anhänge</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Keep</source>
        <translation>Behalten</translation>
    </message>
    <message>
        <source>Cannot delete %1:
%2.</source>
        <translation>Kann %1 nicht löschen:
%2.</translation>
    </message>
</context>
<context>
    <name>AttachmentTableModel</name>
    <message>
        <source>File name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Content type</source>
        <translation>Inhaltstyp</translation>
    </message>
</context>
<context>
    <name>Attachments</name>
    <message>
        <source>Save File</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Save this file</source>
        <translation>Diese Datei speichern</translation>
    </message>
    <message>
        <source>Open this file</source>
        <translation>Diese Datei öffnen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>This attachment has no file name, so it cannot be opened. Use &quot;Save File&quot; to save it under a name of your choice.</source>
        <translation>Dieser Anhang hat keinen Dateinamen und kann daher nicht geöffnet werden. Speichern Sie ihn mit „Datei speichern“ unter einem Namen Ihrer Wahl.</translation>
    </message>
    <message>
        <source>No application could be started to open %1.</source>
        <translation>Es konnte keine Anwendung gestartet werden, um %1 zu öffnen.</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>The attachments folder %1 is a symbolic link. Attachments are written only into a real folder, so that none can land elsewhere through the link; nothing was written.
Remove the link; the folder is then created anew.</source>
        <translation>Der Anhangsordner %1 ist ein symbolischer Link. Anhänge werden nur in einen echten Ordner geschrieben, damit keiner über den Link anderswo landet; es wurde nichts geschrieben.
Entfernen Sie den Link; der Ordner wird dann neu angelegt.</translation>
    </message>
    <message>
        <source>Save File...</source>
        <translation>Datei speichern...</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Open Attachment</source>
        <translation>Anhang öffnen</translation>
    </message>
    <message>
        <source>Open %1 with the application for its file type?

To open it, sealpad writes the decrypted attachment unencrypted into the attachments folder %2. It stays there until it is deleted; sealpad reminds you of it and offers to delete it when you quit.

You are asked this only once; &quot;Open&quot; in the attachment&apos;s context menu opens it without asking.</source>
        <translation>%1 mit dem Programm für seinen Dateityp öffnen?

Dazu schreibt sealpad den entschlüsselten Anhang unverschlüsselt in den Ordner %2. Dort bleibt er, bis er gelöscht wird; sealpad erinnert Sie daran und bietet beim Beenden an, ihn zu löschen.

Diese Frage kommt nur einmal; „Öffnen“ im Kontextmenü des Anhangs öffnet ihn ohne Nachfrage.</translation>
    </message>
    <message>
        <source>the attachment</source>
        <translation>den Anhang</translation>
    </message>
</context>
<context>
    <name>AutocryptNote</name>
    <message>
        <source>Import</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>This mail carries the key of %1 (Autocrypt). Import it?</source>
        <translation>Diese E-Mail enthält den Schlüssel von %1 (Autocrypt). Importieren?</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>The key in this mail&apos;s Autocrypt header was refused: %1</source>
        <translation>Der Schlüssel im Autocrypt-Header dieser E-Mail wurde abgelehnt: %1</translation>
    </message>
    <message>
        <source>The key in this mail&apos;s Autocrypt header has no valid user id %1; it was not imported.</source>
        <translation>Der Schlüssel im Autocrypt-Header dieser E-Mail hat keine gültige Benutzer-ID %1; er wurde nicht importiert.</translation>
    </message>
    <message>
        <source>Import Key from Mail</source>
        <translation>Schlüssel aus E-Mail importieren</translation>
    </message>
    <message>
        <source>Taken from the Autocrypt header of a mail from %1.</source>
        <translation>Aus dem Autocrypt-Header einer E-Mail von %1 übernommen.</translation>
    </message>
</context>
<context>
    <name>CertificationDialog</name>
    <message>
        <source>Certify Key</source>
        <translation>Schlüssel beglaubigen</translation>
    </message>
    <message>
        <source>Revoke Certification</source>
        <translation>Beglaubigung widerrufen</translation>
    </message>
    <message>
        <source>Certify that the key of %1 belongs to its owner. Compare this fingerprint with the one the owner tells you in person or on the phone:</source>
        <translation>Beglaubigen, dass der Schlüssel von %1 seinem Inhaber gehört. Vergleichen Sie diesen Fingerabdruck mit dem, den Ihnen der Inhaber persönlich oder am Telefon nennt:</translation>
    </message>
    <message>
        <source>Take back your certification of the key of %1:</source>
        <translation>Ihre Beglaubigung des Schlüssels von %1 zurücknehmen:</translation>
    </message>
    <message>
        <source>Certify with:</source>
        <translation>Beglaubigen mit:</translation>
    </message>
    <message>
        <source>Certified with:</source>
        <translation>Beglaubigt mit:</translation>
    </message>
    <message>
        <source>User IDs</source>
        <translation>Benutzerkennungen</translation>
    </message>
    <message>
        <source>Certification</source>
        <translation>Beglaubigung</translation>
    </message>
    <message>
        <source>Local only: the certification stays in this keyring</source>
        <translation>Nur lokal: die Beglaubigung bleibt in diesem Schlüsselbund</translation>
    </message>
    <message>
        <source>Exportable: others see the certification when the key is exported or published</source>
        <translation>Exportierbar: andere sehen die Beglaubigung, wenn der Schlüssel exportiert oder veröffentlicht wird</translation>
    </message>
    <message>
        <source>Certify</source>
        <translation>Beglaubigen</translation>
    </message>
    <message>
        <source>(already certified by this key)</source>
        <translation>(von diesem Schlüssel bereits beglaubigt)</translation>
    </message>
    <message>
        <source>The key has no user ID that could be certified.</source>
        <translation>Der Schlüssel hat keine Benutzerkennung, die beglaubigt werden könnte.</translation>
    </message>
    <message>
        <source>This key of yours holds no certification of the key.</source>
        <translation>Dieser Ihrer Schlüssel hat den Schlüssel nicht beglaubigt.</translation>
    </message>
    <message>
        <source>(certified by this key, local only)</source>
        <translation>(von diesem Schlüssel nur lokal beglaubigt)</translation>
    </message>
</context>
<context>
    <name>ChoosePage</name>
    <message>
        <source>Choose your action...</source>
        <translation>Wählen Sie Ihre Aktion...</translation>
    </message>
    <message>
        <source>import keys from GnuPG</source>
        <translation>Schlüssel aus GnuPG importieren</translation>
    </message>
    <message>
        <source>import settings and/or keys from sealpad</source>
        <translation>Einstellungen und/oder Schlüssel aus sealpad importieren</translation>
    </message>
    <message>
        <source>...by clicking on the appropriate link.</source>
        <translation>...durch Klick auf den passenden Link.</translation>
    </message>
    <message>
        <source>If you have never used sealpad before and also don&apos;t own a gpg key yet, you may possibly want to </source>
        <translation>Wenn Sie sealpad noch nie benutzt haben und noch keinen GPG-Schlüssel besitzen, möchten Sie vielleicht </translation>
    </message>
    <message>
        <source>create a new key pair</source>
        <translation>ein neues Schlüsselpaar erzeugen</translation>
    </message>
    <message>
        <source>If you are already using GnuPG, you may want to </source>
        <translation>Wenn Sie GnuPG bereits benutzen, möchten Sie vielleicht </translation>
    </message>
    <message>
        <source>If you upgrade from an older version of sealpad, you may want to </source>
        <translation>Wenn Sie von einer älteren Version von sealpad umsteigen, möchten Sie vielleicht </translation>
    </message>
</context>
<context>
    <name>ConclusionPage</name>
    <message>
        <source>Ready.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Have fun with sealpad!</source>
        <translation>Viel Spaß mit sealpad!</translation>
    </message>
    <message>
        <source>You are ready to use sealpad now.&lt;br&gt;&lt;br&gt;The offline help will get you started with sealpad. It will open in the main window.&lt;br&gt;</source>
        <translation>Sie können sealpad jetzt benutzen.&lt;br&gt;&lt;br&gt;Die Offline-Hilfe erleichtert Ihnen den Einstieg in sealpad. Sie öffnet sich im Hauptfenster.&lt;br&gt;</translation>
    </message>
    <message>
        <source>Open offline help.</source>
        <translation>Offline-Hilfe öffnen.</translation>
    </message>
    <message>
        <source>Don&apos;t show the wizard again.</source>
        <translation>Den Assistenten nicht mehr anzeigen.</translation>
    </message>
</context>
<context>
    <name>Crypto::GpgContext</name>
    <message>
        <source>Key not found</source>
        <translation>Schlüssel nicht gefunden</translation>
    </message>
    <message>
        <source>No key in the keyring matches the id %1.
%2</source>
        <translation>Kein Schlüssel im Schlüsselbund passt zur ID %1.
%2</translation>
    </message>
    <message>
        <source>No Key Selected</source>
        <translation>Kein Schlüssel ausgewählt</translation>
    </message>
    <message>
        <source>Nothing was encrypted.</source>
        <translation>Es wurde nichts verschlüsselt.</translation>
    </message>
    <message>
        <source>Unsupported algorithm</source>
        <translation>Nicht unterstützter Algorithmus</translation>
    </message>
    <message>
        <source>Error decrypting:</source>
        <translation>Fehler beim Entschlüsseln:</translation>
    </message>
    <message>
        <source>Key Selection</source>
        <translation>Schlüsselauswahl</translation>
    </message>
    <message>
        <source>No Private Key Selected</source>
        <translation>Kein privater Schlüssel ausgewählt</translation>
    </message>
    <message>
        <source>Nothing was signed.</source>
        <translation>Es wurde nichts signiert.</translation>
    </message>
    <message>
        <source>Error signing:</source>
        <translation>Fehler beim Signieren:</translation>
    </message>
    <message>
        <source>gpg could not write the keyring.</source>
        <translation>gpg konnte den Schlüsselbund nicht schreiben.</translation>
    </message>
    <message>
        <source>gpg did not finish within %1 seconds.</source>
        <translation>gpg ist nicht innerhalb von %1 Sekunden fertig geworden.</translation>
    </message>
    <message>
        <source>gpg could not be started.</source>
        <translation>gpg konnte nicht gestartet werden.</translation>
    </message>
    <message>
        <source>gpg ended with exit code %1.</source>
        <translation>gpg endete mit dem Rückgabewert %1.</translation>
    </message>
    <message>
        <source>revoked</source>
        <translation>widerrufen</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>abgelaufen</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>deaktiviert</translation>
    </message>
    <message>
        <source>no usable encryption key</source>
        <translation>kein brauchbarer Verschlüsselungsschlüssel</translation>
    </message>
    <message>
        <source>gpg refused to encrypt for:
%1

</source>
        <translation>gpg hat das Verschlüsseln abgelehnt für:
%1

</translation>
    </message>
    <message>
        <source>%1
Nothing was encrypted.</source>
        <translation>%1
Es wurde nichts verschlüsselt.</translation>
    </message>
    <message>
        <source>Error encrypting:</source>
        <translation>Fehler beim Verschlüsseln:</translation>
    </message>
    <message>
        <source>Message too large</source>
        <translation>Nachricht zu groß</translation>
    </message>
    <message>
        <source>The decrypted text is larger than %1 MiB, too large to be shown here; nothing was decrypted.
Decrypt the message as a file instead.</source>
        <translation>Der entschlüsselte Text ist größer als %1 MiB und damit zu groß, um hier angezeigt zu werden; es wurde nichts entschlüsselt.
Entschlüsseln Sie die Nachricht stattdessen als Datei.</translation>
    </message>
    <message>
        <source>Encrypted for the key 0x%1, whose secret key is not in your keyring.</source>
        <translation>Verschlüsselt für den Schlüssel 0x%1, dessen geheimer Schlüssel nicht in Ihrem Schlüsselbund ist.</translation>
    </message>
    <message>
        <source>Encrypted for %1 (0x%2), whose secret key is not in your keyring.</source>
        <translation>Verschlüsselt für %1 (0x%2), dessen geheimer Schlüssel nicht in Ihrem Schlüsselbund ist.</translation>
    </message>
    <message numerus="yes">
        <source>Encrypted for %n more key(s) whose secret key is not in your keyring.</source>
        <translation>
            <numerusform>Verschlüsselt für %n weiteren Schlüssel, dessen geheimer Schlüssel nicht in Ihrem Schlüsselbund ist.</numerusform>
            <numerusform>Verschlüsselt für %n weitere Schlüssel, deren geheime Schlüssel nicht in Ihrem Schlüsselbund sind.</numerusform>
        </translation>
    </message>
    <message>
        <source>The key %1 is not in the keyring.</source>
        <translation>Der Schlüssel %1 ist nicht im Schlüsselbund.</translation>
    </message>
    <message>
        <source>The new expiration date must lie in the future.</source>
        <translation>Das neue Ablaufdatum muss in der Zukunft liegen.</translation>
    </message>
    <message>
        <source>the primary key</source>
        <comment>expiry of</comment>
        <translation>des Hauptschlüssels</translation>
    </message>
    <message>
        <source>the subkey %1</source>
        <comment>expiry of</comment>
        <translation>des Unterschlüssels %1</translation>
    </message>
    <message>
        <source>gpg did not change the expiration date of %1.</source>
        <translation>gpg hat das Ablaufdatum %1 nicht geändert.</translation>
    </message>
    <message>
        <source>The secret key of %1 is not in the keyring.</source>
        <translation>Der geheime Schlüssel von %1 ist nicht im Schlüsselbund.</translation>
    </message>
    <message>
        <source>the primary key</source>
        <comment>unlocks</comment>
        <translation>den Hauptschlüssel</translation>
    </message>
    <message>
        <source>the subkey %1</source>
        <comment>unlocks</comment>
        <translation>den Unterschlüssel %1</translation>
    </message>
    <message>
        <source>The old passphrase does not unlock %1. Nothing was changed.</source>
        <translation>Die alte Passphrase entsperrt %1 nicht. Nichts wurde geändert.</translation>
    </message>
    <message>
        <source>gpg did not change the passphrase. Nothing was changed.</source>
        <translation>gpg hat die Passphrase nicht geändert. Nichts wurde geändert.</translation>
    </message>
    <message>
        <source>The passphrase was changed only in part: the new passphrase unlocks %1, but not %2, which still needs the previous passphrase. The key can still be used, and the passphrase of each part is asked for when it is needed. To give all its parts one passphrase, restore a backup of the key made before this change, or change it with gpg --edit-key and its passwd command.</source>
        <translation>Die Passphrase wurde nur teilweise geändert: Die neue Passphrase entsperrt %1, aber nicht %2, wofür weiterhin die bisherige Passphrase nötig ist. Der Schlüssel bleibt benutzbar; die Passphrase jedes Teils wird abgefragt, wenn er gebraucht wird. Um allen Teilen eine Passphrase zu geben, stellen Sie eine vor dieser Änderung angelegte Sicherung des Schlüssels wieder her oder ändern Sie sie mit gpg --edit-key und dessen Befehl passwd.</translation>
    </message>
    <message>
        <source>Only your own keys can be trusted ultimately.</source>
        <translation>Nur Ihren eigenen Schlüsseln kann uneingeschränkt vertraut werden.</translation>
    </message>
    <message>
        <source>gpg did not change the owner trust.</source>
        <translation>gpg hat das Besitzervertrauen nicht geändert.</translation>
    </message>
    <message>
        <source>The key already has the user ID %1.</source>
        <translation>Der Schlüssel hat die Benutzer-ID %1 schon.</translation>
    </message>
    <message>
        <source>gpg did not add the user ID.</source>
        <translation>gpg hat die Benutzer-ID nicht hinzugefügt.</translation>
    </message>
    <message>
        <source>gpg did not change the primary user ID.</source>
        <translation>gpg hat die primäre Benutzer-ID nicht geändert.</translation>
    </message>
    <message>
        <source>The user ID was added and is now the primary one: %1 could not be made primary again.</source>
        <translation>Die Benutzer-ID wurde hinzugefügt und ist jetzt die primäre: %1 konnte nicht wieder zur primären gemacht werden.</translation>
    </message>
    <message>
        <source>The key has no valid user ID %1.</source>
        <translation>Der Schlüssel hat keine gültige Benutzer-ID %1.</translation>
    </message>
    <message>
        <source>%1 is the last valid user ID of the key: a key needs one to be used.</source>
        <translation>%1 ist die letzte gültige Benutzer-ID des Schlüssels: Ohne eine ist der Schlüssel nicht zu gebrauchen.</translation>
    </message>
    <message>
        <source>gpg did not revoke the user ID.</source>
        <translation>gpg hat die Benutzer-ID nicht widerrufen.</translation>
    </message>
    <message>
        <source>The expiry date lies in the past.</source>
        <translation>Das Ablaufdatum liegt in der Vergangenheit.</translation>
    </message>
    <message>
        <source>gpg did not add the subkey.</source>
        <translation>gpg hat den Unterschlüssel nicht hinzugefügt.</translation>
    </message>
    <message>
        <source>You have no key of your own to certify with: generate or import a key pair first.</source>
        <translation>Sie haben keinen eigenen Schlüssel zum Beglaubigen: erzeugen oder importieren Sie zuerst ein Schlüsselpaar.</translation>
    </message>
    <message>
        <source>You have no key of your own whose certifications could be revoked.</source>
        <translation>Sie haben keinen eigenen Schlüssel, dessen Beglaubigungen widerrufen werden könnten.</translation>
    </message>
    <message>
        <source>A key cannot certify itself.</source>
        <translation>Ein Schlüssel kann sich nicht selbst beglaubigen.</translation>
    </message>
    <message>
        <source>No user ID was chosen.</source>
        <translation>Es wurde keine Benutzerkennung gewählt.</translation>
    </message>
    <message>
        <source>The key has no user ID &quot;%1&quot;.</source>
        <translation>Der Schlüssel hat keine Benutzerkennung „%1“.</translation>
    </message>
    <message>
        <source>The user ID &quot;%1&quot; is already certified by your key %2.</source>
        <translation>Die Benutzerkennung „%1“ ist von Ihrem Schlüssel %2 bereits beglaubigt.</translation>
    </message>
    <message>
        <source>The user ID &quot;%1&quot; holds no certification by your key %2 that could be revoked.</source>
        <translation>Die Benutzerkennung „%1“ trägt keine Beglaubigung Ihres Schlüssels %2, die widerrufen werden könnte.</translation>
    </message>
    <message>
        <source>The certification was cancelled.</source>
        <translation>Die Beglaubigung wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The revocation was cancelled.</source>
        <translation>Der Widerruf wurde abgebrochen.</translation>
    </message>
    <message>
        <source>gpg made no certification of: %1</source>
        <translation>gpg hat nicht beglaubigt: %1</translation>
    </message>
    <message>
        <source>gpg revoked no certification of: %1</source>
        <translation>gpg hat keine Beglaubigung widerrufen von: %1</translation>
    </message>
    <message>
        <source>Only a key of your own, with its secret key in the keyring, can be revoked here.</source>
        <translation>Hier kann nur ein eigener Schlüssel widerrufen werden, dessen geheimer Schlüssel im Schlüsselbund ist.</translation>
    </message>
    <message>
        <source>The key %1 is already revoked.</source>
        <translation>Der Schlüssel %1 ist bereits widerrufen.</translation>
    </message>
    <message>
        <source>gpg asked &quot;%1&quot;, which this program does not answer.</source>
        <translation>gpg hat „%1“ gefragt; darauf antwortet dieses Programm nicht.</translation>
    </message>
    <message>
        <source>gpg did not revoke the key.</source>
        <translation>gpg hat den Schlüssel nicht widerrufen.</translation>
    </message>
    <message>
        <source>The file holds no revocation certificate.</source>
        <translation>Die Datei enthält kein Widerrufszertifikat.</translation>
    </message>
    <message>
        <source>gpg revoked no key of the keyring with this certificate.</source>
        <translation>gpg hat mit diesem Zertifikat keinen Schlüssel des Schlüsselbunds widerrufen.</translation>
    </message>
    <message>
        <source>Error listing the keys:</source>
        <translation>Fehler beim Auflisten der Schlüssel:</translation>
    </message>
    <message>
        <source>Error verifying:</source>
        <translation>Fehler beim Prüfen:</translation>
    </message>
    <message>
        <source>Error exporting:</source>
        <translation>Fehler beim Exportieren:</translation>
    </message>
    <message>
        <source>Error deleting:</source>
        <translation>Fehler beim Löschen:</translation>
    </message>
    <message>
        <source>Key generation failed</source>
        <translation>Schlüsselerzeugung fehlgeschlagen</translation>
    </message>
    <message>
        <source>The key has no subkey %1 that could be changed.</source>
        <translation>Der Schlüssel hat keinen Unterschlüssel %1, der geändert werden könnte.</translation>
    </message>
    <message>
        <source>The key has no subkey %1.</source>
        <translation>Der Schlüssel hat keinen Unterschlüssel %1.</translation>
    </message>
    <message>
        <source>The subkey %1 is already revoked.</source>
        <translation>Der Unterschlüssel %1 ist bereits widerrufen.</translation>
    </message>
    <message>
        <source>gpg did not select the subkey %1: nothing was changed.</source>
        <translation>gpg hat den Unterschlüssel %1 nicht ausgewählt: es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>gpg did not revoke the subkey %1.</source>
        <translation>gpg hat den Unterschlüssel %1 nicht widerrufen.</translation>
    </message>
    <message>
        <source>The user ID was added, but it could not be made the primary one: %1 is.</source>
        <translation>Die Benutzer-ID wurde hinzugefügt, konnte aber nicht zur primären gemacht werden: Primär ist %1.</translation>
    </message>
    <message>
        <source>The file holds more than one revocation certificate. Apply them one at a time, each from a file of its own.</source>
        <translation>Die Datei enthält mehr als ein Widerrufszertifikat. Wenden Sie sie einzeln an, jedes aus einer eigenen Datei.</translation>
    </message>
    <message>
        <source>The certificate revokes the key %1, which is not in your keyring. Nothing was changed.</source>
        <translation>Das Zertifikat widerruft den Schlüssel %1, der nicht in Ihrem Schlüsselbund ist. Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>The certificate&apos;s signature does not verify against the key %1: it cannot revoke that key. Nothing was changed.</source>
        <translation>Die Signatur des Zertifikats lässt sich mit dem Schlüssel %1 nicht prüfen: Es kann diesen Schlüssel nicht widerrufen. Es wurde nichts geändert.</translation>
    </message>
</context>
<context>
    <name>Engine::Client</name>
    <message>
        <source>The crypto engine %1 could not be started: %2</source>
        <translation>Die Krypto-Engine %1 konnte nicht gestartet werden: %2</translation>
    </message>
    <message>
        <source>The crypto engine sent a message that could not be read, and was stopped.</source>
        <translation>Die Krypto-Engine hat eine Nachricht gesendet, die nicht gelesen werden konnte, und wurde beendet.</translation>
    </message>
    <message>
        <source>The crypto engine stopped unexpectedly (signal %1).</source>
        <translation>Die Krypto-Engine wurde unerwartet beendet (Signal %1).</translation>
    </message>
    <message>
        <source>The crypto engine stopped unexpectedly (exit status %1).</source>
        <translation>Die Krypto-Engine wurde unerwartet beendet (Exit-Status %1).</translation>
    </message>
</context>
<context>
    <name>EngineOperations</name>
    <message>
        <source>Working...</source>
        <translation>In Arbeit...</translation>
    </message>
    <message>
        <source>Reading the keyring...</source>
        <translation>Schlüsselbund wird gelesen...</translation>
    </message>
    <message>
        <source>Encrypting...</source>
        <translation>Wird verschlüsselt...</translation>
    </message>
    <message>
        <source>Encrypting and signing...</source>
        <translation>Wird verschlüsselt und signiert...</translation>
    </message>
    <message>
        <source>Decrypting...</source>
        <translation>Wird entschlüsselt...</translation>
    </message>
    <message>
        <source>Signing...</source>
        <translation>Wird signiert...</translation>
    </message>
    <message>
        <source>Verifying...</source>
        <translation>Signatur wird geprüft...</translation>
    </message>
</context>
<context>
    <name>ExpiryDialog</name>
    <message>
        <source>Change Expiration Date</source>
        <translation>Ablaufdatum ändern</translation>
    </message>
    <message>
        <source>Never expires</source>
        <translation>Läuft nie ab</translation>
    </message>
    <message>
        <source>Expires on:</source>
        <translation>Läuft ab am:</translation>
    </message>
    <message>
        <source>Also extend the subkeys that would expire earlier</source>
        <translation>Auch die Unterschlüssel verlängern, die früher ablaufen würden</translation>
    </message>
</context>
<context>
    <name>FileCryptJob</name>
    <message>
        <source>No file name given</source>
        <translation>Kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
    <message>
        <source>No Key Selected</source>
        <translation>Kein Schlüssel ausgewählt</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Error encrypting:</source>
        <translation>Fehler beim Verschlüsseln:</translation>
    </message>
    <message>
        <source>Error decrypting:</source>
        <translation>Fehler beim Entschlüsseln:</translation>
    </message>
    <message>
        <source>Key not found</source>
        <translation>Schlüssel nicht gefunden</translation>
    </message>
    <message>
        <source>No key in the keyring matches the id %1.
%2</source>
        <translation>Kein Schlüssel im Schlüsselbund passt zur ID %1.
%2</translation>
    </message>
    <message>
        <source>Nothing was encrypted.</source>
        <translation>Es wurde nichts verschlüsselt.</translation>
    </message>
    <message>
        <source>Unsupported algorithm</source>
        <translation>Nicht unterstützter Algorithmus</translation>
    </message>
    <message>
        <source>The operation did not finish.</source>
        <translation>Der Vorgang wurde nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>The file %1 is empty; there is nothing to decrypt.</source>
        <translation>Die Datei %1 ist leer; es gibt nichts zu entschlüsseln.</translation>
    </message>
    <message>
        <source>Couldn&apos;t open file: </source>
        <translation>Die Datei konnte nicht geöffnet werden: </translation>
    </message>
    <message>
        <source>Key Selection</source>
        <translation>Schlüsselauswahl</translation>
    </message>
    <message>
        <source>No Private Key Selected</source>
        <translation>Kein privater Schlüssel ausgewählt</translation>
    </message>
    <message>
        <source>larger than %1 KiB, too large for a signature</source>
        <translation>größer als %1 KiB, zu groß für eine Signatur</translation>
    </message>
    <message>
        <source>The file is empty</source>
        <translation>Die Datei ist leer</translation>
    </message>
    <message>
        <source>The file %1 holds no signature.</source>
        <translation>Die Datei %1 enthält keine Signatur.</translation>
    </message>
    <message>
        <source>Error signing:</source>
        <translation>Fehler beim Signieren:</translation>
    </message>
    <message>
        <source>Error verifying:</source>
        <translation>Fehler beim Prüfen:</translation>
    </message>
    <message>
        <source>Nothing was signed.</source>
        <translation>Es wurde nichts signiert.</translation>
    </message>
    <message>
        <source>The file %1 holds no encrypted message; nothing was decrypted.</source>
        <translation>Die Datei %1 enthält keine verschlüsselte Nachricht; es wurde nichts entschlüsselt.</translation>
    </message>
    <message>
        <source>The file %1 is damaged or was changed; nothing was decrypted.</source>
        <translation>Die Datei %1 ist beschädigt oder wurde verändert; es wurde nichts entschlüsselt.</translation>
    </message>
</context>
<context>
    <name>FileEncryptionDialog</name>
    <message>
        <source>&amp;Decrypt</source>
        <translation>&amp;Entschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Encrypt</source>
        <translation>&amp;Verschlüsseln</translation>
    </message>
    <message>
        <source>Action</source>
        <translation>Aktion</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Ausgabe</translation>
    </message>
    <message>
        <source>Encrypt File</source>
        <translation>Datei verschlüsseln</translation>
    </message>
    <message>
        <source>Decrypt File</source>
        <translation>Datei entschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt / Decrypt File</source>
        <translation>Datei ver- / entschlüsseln</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>Encrypting File</source>
        <translation>Datei wird verschlüsselt</translation>
    </message>
    <message>
        <source>Decrypting File</source>
        <translation>Datei wird entschlüsselt</translation>
    </message>
    <message>
        <source>%1
%2 of %3</source>
        <translation>%1
%2 von %3</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Import missing key from Keyserver</source>
        <translation>Fehlenden Schlüssel vom Schlüsselserver importieren</translation>
    </message>
    <message>
        <source>&amp;Sign</source>
        <translation>&amp;Signieren</translation>
    </message>
    <message>
        <source>&amp;Verify</source>
        <translation>&amp;Prüfen</translation>
    </message>
    <message>
        <source>Sign File</source>
        <translation>Datei signieren</translation>
    </message>
    <message>
        <source>Verify File</source>
        <translation>Datei prüfen</translation>
    </message>
    <message>
        <source>Signature</source>
        <translation>Signatur</translation>
    </message>
    <message>
        <source>Open Signature</source>
        <translation>Signatur öffnen</translation>
    </message>
    <message>
        <source>Signing File</source>
        <translation>Datei wird signiert</translation>
    </message>
    <message>
        <source>Verifying File</source>
        <translation>Datei wird geprüft</translation>
    </message>
    <message>
        <source>Verification Result</source>
        <translation>Prüfergebnis</translation>
    </message>
    <message>
        <source>File: %1
Signature: %2</source>
        <translation>Datei: %1
Signatur: %2</translation>
    </message>
    <message>
        <source>&amp;Passphrase</source>
        <translation>Passp&amp;hrase</translation>
    </message>
    <message>
        <source>Encrypt with a passphrase too, asked for at OK: whoever knows it can decrypt the file, with or without a key checked below</source>
        <translation>Auch mit einer Passphrase verschlüsseln, nach OK erfragt: Wer sie kennt, kann die Datei entschlüsseln, mit oder ohne einen unten angekreuzten Schlüssel</translation>
    </message>
    <message>
        <source>Encrypted with a passphrase.</source>
        <translation>Mit einer Passphrase verschlüsselt.</translation>
    </message>
    <message>
        <source>Also encrypted with a passphrase.</source>
        <translation>Auch mit einer Passphrase verschlüsselt.</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>&amp;Text (.asc)</source>
        <translation>&amp;Text (.asc)</translation>
    </message>
    <message>
        <source>&amp;Also sign</source>
        <translation>&amp;Auch signieren</translation>
    </message>
    <message>
        <source>ASCII-armoured text: a third larger, but it can be pasted into a mail or a web form</source>
        <translation>Text mit ASCII-Armor: ein Drittel größer, lässt sich aber in eine E-Mail oder ein Webformular einfügen</translation>
    </message>
    <message>
        <source>Signs the file as well, with your own keys checked below, so that the recipients can see that it comes from you</source>
        <translation>Signiert die Datei zugleich mit Ihren unten angekreuzten eigenen Schlüsseln, damit die Empfänger sehen, dass sie von Ihnen kommt</translation>
    </message>
    <message>
        <source>&amp;Binary (.sig)</source>
        <translation>&amp;Binär (.sig)</translation>
    </message>
    <message>
        <source>&amp;Binary (.gpg)</source>
        <translation>&amp;Binär (.gpg)</translation>
    </message>
    <message>
        <source>A binary signature file, as gpg writes it</source>
        <translation>Eine binäre Signaturdatei, wie gpg sie schreibt</translation>
    </message>
    <message>
        <source>A binary file, as gpg writes it: the smallest</source>
        <translation>Eine Binärdatei, wie gpg sie schreibt: die kleinste</translation>
    </message>
    <message>
        <source>&amp;Unpack the archive into a folder</source>
        <translation>Archiv in einen Ordner &amp;auspacken</translation>
    </message>
    <message>
        <source>Encrypt Folder</source>
        <translation>Ordner verschlüsseln</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Save Folder</source>
        <translation>Ordner speichern</translation>
    </message>
    <message>
        <source>Unpacking Folder</source>
        <translation>Ordner wird ausgepackt</translation>
    </message>
    <message>
        <source>Encrypting Folder</source>
        <translation>Ordner wird verschlüsselt</translation>
    </message>
    <message>
        <source>Decrypting Folder</source>
        <translation>Ordner wird entschlüsselt</translation>
    </message>
    <message>
        <source>Cannot write folder %1:
%2.</source>
        <translation>Der Ordner %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
</context>
<context>
    <name>FolderCryptJob</name>
    <message>
        <source>No folder name given</source>
        <translation>Kein Ordnername angegeben</translation>
    </message>
    <message>
        <source>The whole file system cannot be encrypted as one folder</source>
        <translation>Das ganze Dateisystem lässt sich nicht als ein Ordner verschlüsseln</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Cannot read folder %1:
%2.</source>
        <translation>Der Ordner %1 kann nicht gelesen werden:
%2.</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>It would lie inside the folder it encrypts</source>
        <translation>Sie läge in dem Ordner, den sie verschlüsselt</translation>
    </message>
    <message>
        <source>a link</source>
        <translation>ein Link</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>a named pipe</source>
        <translation>eine benannte Pipe</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>The folder %1 cannot be encrypted: “%2” in it is %3. Only folders and regular files go into an encrypted folder; move it out of the folder first.</source>
        <translation>Der Ordner %1 kann nicht verschlüsselt werden: „%2“ darin ist %3. In einen verschlüsselten Ordner kommen nur Ordner und gewöhnliche Dateien; verschieben Sie es zuerst aus dem Ordner.</translation>
    </message>
    <message>
        <source>The folder %1 holds more than %L2 files and folders, more than an encrypted folder may hold.</source>
        <translation>Der Ordner %1 enthält mehr als %L2 Dateien und Ordner, mehr als ein verschlüsselter Ordner enthalten darf.</translation>
    </message>
    <message>
        <source>Something stands at that name already; choose a name that is free</source>
        <translation>Unter diesem Namen steht schon etwas; wählen Sie einen freien Namen</translation>
    </message>
    <message>
        <source>Cannot write folder %1:
%2.</source>
        <translation>Der Ordner %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Error encrypting:</source>
        <translation>Fehler beim Verschlüsseln:</translation>
    </message>
    <message>
        <source>The folder %1 could not be read whole; nothing was written.
%2</source>
        <translation>Der Ordner %1 konnte nicht vollständig gelesen werden; nichts wurde geschrieben.
%2</translation>
    </message>
    <message>
        <source>Error decrypting:</source>
        <translation>Fehler beim Entschlüsseln:</translation>
    </message>
    <message>
        <source>Archive Refused</source>
        <translation>Archiv abgelehnt</translation>
    </message>
    <message>
        <source>The archive %1 was not unpacked; nothing of it was written.
%2</source>
        <translation>Das Archiv %1 wurde nicht ausgepackt; nichts davon wurde geschrieben.
%2</translation>
    </message>
    <message>
        <source>The archive %1 could not be unpacked; nothing of it was kept.
%2</source>
        <translation>Das Archiv %1 konnte nicht ausgepackt werden; nichts davon wurde behalten.
%2</translation>
    </message>
    <message>
        <source>The operation did not finish.</source>
        <translation>Der Vorgang wurde nicht abgeschlossen.</translation>
    </message>
    <message>
        <source>Something stands at that name already</source>
        <translation>Unter diesem Namen steht schon etwas</translation>
    </message>
</context>
<context>
    <name>GeneralTab</name>
    <message>
        <source>Remember password until closing sealpad</source>
        <translation>Passphrase bis zum Beenden von sealpad merken</translation>
    </message>
    <message>
        <source>Save checked private keys on exit and restore them on next start.</source>
        <translation>Markierte private Schlüssel beim Beenden speichern und beim nächsten Start wieder markieren.</translation>
    </message>
    <message>
        <source>Remember Password</source>
        <translation>Passphrase merken</translation>
    </message>
    <message>
        <source>Save Checked Keys</source>
        <translation>Markierte Schlüssel speichern</translation>
    </message>
    <message>
        <source>Confirm drag&apos;n&apos;drop key import</source>
        <translation>Schlüsselimport per Drag-and-drop bestätigen</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Also encrypt for my own key</source>
        <translation>Auch für meinen eigenen Schlüssel verschlüsseln</translation>
    </message>
    <message>
        <source>So that you can read what you have sent.</source>
        <translation>Damit Sie lesen können, was Sie gesendet haben.</translation>
    </message>
    <message>
        <source>Own Key</source>
        <translation>Eigener Schlüssel</translation>
    </message>
    <message>
        <source>Import dropped keys without confirmation.</source>
        <translation>Hierher gezogene Schlüssel ohne Rückfrage importieren.</translation>
    </message>
</context>
<context>
    <name>GpgTar</name>
    <message>
        <source>%1 could not be started: %2</source>
        <translation>%1 konnte nicht gestartet werden: %2</translation>
    </message>
</context>
<context>
    <name>ImportFromGnupgPage</name>
    <message>
        <source>Import keys...</source>
        <translation>Schlüssel importieren...</translation>
    </message>
    <message>
        <source>...from existing GnuPG installation</source>
        <translation>...aus einer vorhandenen GnuPG-Installation</translation>
    </message>
    <message>
        <source>Import keys from GnuPG</source>
        <translation>Schlüssel aus GnuPG importieren</translation>
    </message>
    <message>
        <source>Import Error</source>
        <translation>Importfehler</translation>
    </message>
    <message>
        <source>Couldn&apos;t locate GnuPG home directory</source>
        <translation>Das GnuPG-Verzeichnis wurde nicht gefunden</translation>
    </message>
    <message>
        <source>You can import keys from a locally installed GnuPG.&lt;br&gt;&lt;br&gt; The location is read from the registry in Windows or assumed to be the .gnupg folder in your home directory in Linux.&lt;br&gt;</source>
        <translation>Sie können Schlüssel aus einem lokal installierten GnuPG importieren.&lt;br&gt;&lt;br&gt; Der Ort wird unter Windows aus der Registry gelesen, unter Linux wird der Ordner .gnupg in Ihrem Benutzerverzeichnis angenommen.&lt;br&gt;</translation>
    </message>
</context>
<context>
    <name>ImportFromSealpadPage</name>
    <message>
        <source>Import from...</source>
        <translation>Importieren aus...</translation>
    </message>
    <message>
        <source>...existing sealpad</source>
        <translation>...einem vorhandenen sealpad</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Configuration</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>Other sealpad directory</source>
        <translation>Verzeichnis des anderen sealpad</translation>
    </message>
    <message>
        <source>Configuration Imported</source>
        <translation>Konfiguration importiert</translation>
    </message>
    <message>
        <source>Import Error</source>
        <translation>Importfehler</translation>
    </message>
    <message>
        <source>Couldn&apos;t read any configuration from %1.
No setting was changed.</source>
        <translation>Aus %1 konnte keine Konfiguration gelesen werden.
Keine Einstellung wurde geändert.</translation>
    </message>
    <message>
        <source>You can import keys and/or settings from an existing sealpad.&lt;br&gt;&lt;br&gt;Just check what you want to import, click the import button and choose the directory of your other sealpad in the file dialog that appears.</source>
        <translation>Sie können Schlüssel und/oder Einstellungen aus einem vorhandenen sealpad importieren.&lt;br&gt;&lt;br&gt;Markieren Sie einfach, was Sie importieren möchten, klicken Sie auf die Import-Schaltfläche und wählen Sie im erscheinenden Dateidialog das Verzeichnis Ihres anderen sealpad.</translation>
    </message>
    <message>
        <source>Import from sealpad...</source>
        <translation>Aus sealpad importieren...</translation>
    </message>
    <message>
        <source>Imported the configuration from the old sealpad.&lt;br&gt;sealpad will now restart to activate the configuration.</source>
        <translation>Die Konfiguration des alten sealpad wurde importiert.&lt;br&gt;sealpad startet jetzt neu, um sie zu aktivieren.</translation>
    </message>
</context>
<context>
    <name>IntroPage</name>
    <message>
        <source>Getting started...</source>
        <translation>Erste Schritte...</translation>
    </message>
    <message>
        <source>... with sealpad</source>
        <translation>... mit sealpad</translation>
    </message>
    <message>
        <source>To use sealpad for decrypting and signing messages, you need a private key. The next page will help you with key generation or import.&lt;br&gt;&lt;br&gt;For more information have a look at the &lt;a href=&apos;docu_concepts.html&apos;&gt;concepts&lt;/a&gt; (by clicking the link, the page will open in the main window). &lt;br&gt;</source>
        <translation>Um mit sealpad Nachrichten zu entschlüsseln und zu signieren, brauchen Sie einen privaten Schlüssel. Die nächste Seite hilft Ihnen, einen Schlüssel zu erzeugen oder zu importieren.&lt;br&gt;&lt;br&gt;Mehr dazu finden Sie in den &lt;a href=&apos;docu_concepts.html&apos;&gt;Grundbegriffen&lt;/a&gt; (ein Klick auf den Link öffnet die Seite im Hauptfenster). &lt;br&gt;</translation>
    </message>
    <message>
        <source>Choose a Language</source>
        <translation>Wählen Sie eine Sprache</translation>
    </message>
</context>
<context>
    <name>KeyCertifyActions</name>
    <message>
        <source>Certify...</source>
        <translation>Beglaubigen...</translation>
    </message>
    <message>
        <source>Certify that the selected key belongs to its owner</source>
        <translation>Beglaubigen, dass der gewählte Schlüssel seinem Inhaber gehört</translation>
    </message>
    <message>
        <source>Revoke Certification...</source>
        <translation>Beglaubigung widerrufen...</translation>
    </message>
    <message>
        <source>Take back your certification of the selected key</source>
        <translation>Ihre Beglaubigung des gewählten Schlüssels zurücknehmen</translation>
    </message>
    <message>
        <source>Revoke Key...</source>
        <translation>Schlüssel widerrufen...</translation>
    </message>
    <message>
        <source>Revoke the selected key of your own</source>
        <translation>Den gewählten eigenen Schlüssel widerrufen</translation>
    </message>
    <message>
        <source>Import Revocation Certificate...</source>
        <translation>Widerrufszertifikat importieren...</translation>
    </message>
    <message>
        <source>Revoke a key with its stored revocation certificate</source>
        <translation>Einen Schlüssel mit seinem gespeicherten Widerrufszertifikat widerrufen</translation>
    </message>
    <message>
        <source>Publish on Keyserver</source>
        <translation>Auf Schlüsselserver veröffentlichen</translation>
    </message>
    <message>
        <source>Send the selected public keys to the default keyserver</source>
        <translation>Die gewählten öffentlichen Schlüssel an den Standard-Schlüsselserver senden</translation>
    </message>
    <message>
        <source>Refresh from Keyserver</source>
        <translation>Vom Schlüsselserver aktualisieren</translation>
    </message>
    <message>
        <source>Fetch the selected keys again from the default keyserver</source>
        <translation>Die gewählten Schlüssel erneut vom Standard-Schlüsselserver holen</translation>
    </message>
    <message>
        <source>Select a key in the table first.</source>
        <translation>Wählen Sie zuerst einen Schlüssel in der Tabelle.</translation>
    </message>
    <message>
        <source>Certify Key</source>
        <translation>Schlüssel beglaubigen</translation>
    </message>
    <message>
        <source>You have no key of your own to certify with: generate or import a key pair first. Nothing was certified.</source>
        <translation>Sie haben keinen eigenen Schlüssel zum Beglaubigen: erzeugen oder importieren Sie zuerst ein Schlüsselpaar. Es wurde nichts beglaubigt.</translation>
    </message>
    <message>
        <source>The key %1 is revoked or expired and cannot be certified.</source>
        <translation>Der Schlüssel %1 ist widerrufen oder abgelaufen und kann nicht beglaubigt werden.</translation>
    </message>
    <message>
        <source>Nothing was certified.
%1</source>
        <translation>Es wurde nichts beglaubigt.
%1</translation>
    </message>
    <message>
        <source>The key of %1 is certified.</source>
        <translation>Der Schlüssel von %1 ist beglaubigt.</translation>
    </message>
    <message>
        <source>It is now fully valid.</source>
        <translation>Er ist jetzt voll gültig.</translation>
    </message>
    <message>
        <source>It is not fully valid yet: the key you certified with does not have ultimate owner trust.</source>
        <translation>Er ist noch nicht voll gültig: der Schlüssel, mit dem Sie beglaubigt haben, hat kein ultimatives Besitzervertrauen.</translation>
    </message>
    <message>
        <source>Key certified</source>
        <translation>Schlüssel beglaubigt</translation>
    </message>
    <message>
        <source>Revoke Certification</source>
        <translation>Beglaubigung widerrufen</translation>
    </message>
    <message>
        <source>None of your keys holds a certification of %1 that could be revoked.</source>
        <translation>Keiner Ihrer Schlüssel hat %1 so beglaubigt, dass es widerrufen werden könnte.</translation>
    </message>
    <message>
        <source>No certification was revoked.
%1</source>
        <translation>Es wurde keine Beglaubigung widerrufen.
%1</translation>
    </message>
    <message>
        <source>Your certification of %1 is revoked.</source>
        <translation>Ihre Beglaubigung von %1 ist widerrufen.</translation>
    </message>
    <message>
        <source>Certification revoked</source>
        <translation>Beglaubigung widerrufen</translation>
    </message>
    <message>
        <source>Revoke Key</source>
        <translation>Schlüssel widerrufen</translation>
    </message>
    <message>
        <source>Only a key of your own can be revoked here; %1 has no secret key in the keyring. Its owner revokes it, or you apply its revocation certificate.</source>
        <translation>Hier kann nur ein eigener Schlüssel widerrufen werden; zu %1 ist kein geheimer Schlüssel im Schlüsselbund. Sein Inhaber widerruft ihn, oder Sie wenden sein Widerrufszertifikat an.</translation>
    </message>
    <message>
        <source>The key %1 is already revoked.</source>
        <translation>Der Schlüssel %1 ist bereits widerrufen.</translation>
    </message>
    <message>
        <source>The key was not revoked.
%1</source>
        <translation>Der Schlüssel wurde nicht widerrufen.
%1</translation>
    </message>
    <message>
        <source>Key revoked</source>
        <translation>Schlüssel widerrufen</translation>
    </message>
    <message>
        <source>Import Revocation Certificate</source>
        <translation>Widerrufszertifikat importieren</translation>
    </message>
    <message>
        <source>Revocation certificates</source>
        <translation>Widerrufszertifikate</translation>
    </message>
    <message>
        <source>All Files</source>
        <translation>Alle Dateien</translation>
    </message>
    <message>
        <source>No key was revoked.
%1</source>
        <translation>Es wurde kein Schlüssel widerrufen.
%1</translation>
    </message>
    <message>
        <source>The key %1 (%2) is revoked. Publish it on the keyserver %3 now, so that others learn of the revocation?</source>
        <translation>Der Schlüssel %1 (%2) ist widerrufen. Jetzt auf dem Schlüsselserver %3 veröffentlichen, damit andere vom Widerruf erfahren?</translation>
    </message>
    <message>
        <source>The keys could not be exported; nothing was sent.</source>
        <translation>Die Schlüssel konnten nicht exportiert werden; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The default keyserver &quot;%1&quot; is not a keyserver address; nothing was sent.</source>
        <translation>Der Standard-Schlüsselserver „%1“ ist keine Schlüsselserver-Adresse; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>This is YOUR key: %1
Fingerprint: %2

The revocation certificate revokes your own key for good: nobody can encrypt to it any more, others stop trusting its signatures once they learn of the revocation, and this cannot be undone. Apply it only when the key is lost or has fallen into other hands.

Revoke your key?</source>
        <translation>Dies ist IHR Schlüssel: %1
Fingerabdruck: %2

Das Widerrufszertifikat widerruft Ihren eigenen Schlüssel endgültig: Niemand kann mehr an ihn verschlüsseln, andere vertrauen seinen Signaturen nicht mehr, sobald sie von dem Widerruf erfahren, und das lässt sich nicht rückgängig machen. Wenden Sie es nur an, wenn der Schlüssel verloren oder in fremde Hände gelangt ist.

Ihren Schlüssel widerrufen?</translation>
    </message>
    <message>
        <source>The revocation certificate revokes the key of %1
Fingerprint: %2

for good; this cannot be undone. Apply it?</source>
        <translation>Das Widerrufszertifikat widerruft den Schlüssel von %1
Fingerabdruck: %2

endgültig; das lässt sich nicht rückgängig machen. Anwenden?</translation>
    </message>
    <message>
        <source>Revoke My Key</source>
        <translation>Meinen Schlüssel widerrufen</translation>
    </message>
    <message>
        <source>Publish Selected Keys on Keyserver</source>
        <translation>Ausgewählte Schlüssel auf Schlüsselserver veröffentlichen</translation>
    </message>
    <message numerus="yes">
        <source>and %n more key(s)</source>
        <translation>
            <numerusform>und %n weiterer Schlüssel</numerusform>
            <numerusform>und %n weitere Schlüssel</numerusform>
        </translation>
    </message>
    <message>
        <source>Publish</source>
        <translation>Veröffentlichen</translation>
    </message>
    <message>
        <source>Publish on the keyserver %1:

%2

Everyone can find a published key there, and a keyserver keeps what it receives: it cannot be taken back. Publish now?</source>
        <translation>Auf dem Schlüsselserver %1 veröffentlichen:

%2

Dort kann jeder einen veröffentlichten Schlüssel finden, und ein Schlüsselserver behält, was er erhält: Er lässt sich nicht zurückholen. Jetzt veröffentlichen?</translation>
    </message>
    <message numerus="yes">
        <source>The keyserver %1 accepted the %n key(s).</source>
        <translation>
            <numerusform>Der Schlüsselserver %1 hat den Schlüssel angenommen.</numerusform>
            <numerusform>Der Schlüsselserver %1 hat die %n Schlüssel angenommen.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key(s) published</source>
        <translation>
            <numerusform>Schlüssel veröffentlicht</numerusform>
            <numerusform>%n Schlüssel veröffentlicht</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The keyserver %1 did not accept the %n key(s): %2</source>
        <translation>
            <numerusform>Der Schlüsselserver %1 hat den Schlüssel nicht angenommen: %2</numerusform>
            <numerusform>Der Schlüsselserver %1 hat die %n Schlüssel nicht angenommen: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyChanges</name>
    <message>
        <source>never</source>
        <translation>nie</translation>
    </message>
    <message>
        <source>%1: the key has been revoked</source>
        <translation>%1: der Schlüssel wurde widerrufen</translation>
    </message>
    <message>
        <source>%1: new user ID %2</source>
        <translation>%1: neue Benutzerkennung %2</translation>
    </message>
    <message>
        <source>%1: user ID %2 revoked</source>
        <translation>%1: Benutzerkennung %2 widerrufen</translation>
    </message>
    <message numerus="yes">
        <source>%1: %n new certification(s)</source>
        <translation>
            <numerusform>%1: %n neue Beglaubigung</numerusform>
            <numerusform>%1: %n neue Beglaubigungen</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: expires %2 instead of %3</source>
        <translation>%1: läuft %2 ab statt %3</translation>
    </message>
    <message>
        <source>%1: subkey %2 expires %3 instead of %4</source>
        <translation>%1: Unterschlüssel %2 läuft %3 ab statt %4</translation>
    </message>
</context>
<context>
    <name>KeyDetailsDialog</name>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source> / Never</source>
        <translation> / Nie</translation>
    </message>
    <message>
        <source>Owner details</source>
        <translation>Angaben zum Inhaber</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>Key details</source>
        <translation>Schlüsseldetails</translation>
    </message>
    <message>
        <source>Key size:</source>
        <translation>Schlüssellänge:</translation>
    </message>
    <message>
        <source>Expires on: </source>
        <translation>Läuft ab am: </translation>
    </message>
    <message>
        <source>Algorithm: </source>
        <translation>Algorithmus: </translation>
    </message>
    <message>
        <source>Created on: </source>
        <translation>Erstellt am: </translation>
    </message>
    <message>
        <source>Key ID: </source>
        <translation>Schlüssel-ID: </translation>
    </message>
    <message>
        <source>Fingerprint</source>
        <translation>Fingerabdruck</translation>
    </message>
    <message>
        <source>Private Key</source>
        <translation>Privater Schlüssel</translation>
    </message>
    <message>
        <source>Warning: Key revoked</source>
        <translation>Warnung: Schlüssel widerrufen</translation>
    </message>
    <message>
        <source>Warning: Key expired</source>
        <translation>Warnung: Schlüssel abgelaufen</translation>
    </message>
    <message>
        <source>Export error</source>
        <translation>Exportfehler</translation>
    </message>
    <message>
        <source>The private key could not be exported.</source>
        <translation>Der private Schlüssel konnte nicht exportiert werden.</translation>
    </message>
    <message>
        <source>Export Key To File</source>
        <translation>Schlüssel in Datei exportieren</translation>
    </message>
    <message>
        <source>Key Files</source>
        <translation>Schlüsseldateien</translation>
    </message>
    <message>
        <source>Couldn&apos;t open %1 for writing</source>
        <translation>%1 konnte nicht zum Schreiben geöffnet werden</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>E-Mail-Adresse:</translation>
    </message>
    <message>
        <source>Copy fingerprint to clipboard</source>
        <translation>Fingerabdruck in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Export Private Key...</source>
        <translation>Privaten Schlüssel exportieren...</translation>
    </message>
    <message>
        <source>Key Details</source>
        <translation>Schlüsseldetails</translation>
    </message>
    <message>
        <source>Exporting Private Key</source>
        <translation>Privaten Schlüssel exportieren</translation>
    </message>
    <message>
        <source>You are about to export your private key.
This is NOT your public key, so don&apos;t give it away.
Make sure you keep it safe.
Do you really want to export your private key?</source>
        <translation>Sie sind dabei, Ihren privaten Schlüssel zu exportieren.
Das ist NICHT Ihr öffentlicher Schlüssel, geben Sie ihn also nicht weiter.
Bewahren Sie ihn sicher auf.
Wollen Sie Ihren privaten Schlüssel wirklich exportieren?</translation>
    </message>
    <message>
        <source>Extend it with &quot;Change Expiration Date...&quot; in the key manager.</source>
        <translation>Verlängern Sie ihn mit „Ablaufdatum ändern...“ in der Schlüsselverwaltung.</translation>
    </message>
    <message>
        <source>User IDs</source>
        <translation>Benutzer-IDs</translation>
    </message>
    <message>
        <source>Subkeys</source>
        <translation>Unterschlüssel</translation>
    </message>
    <message>
        <source>Key ID</source>
        <translation>Schlüssel-ID</translation>
    </message>
    <message>
        <source>Algorithm</source>
        <translation>Algorithmus</translation>
    </message>
    <message>
        <source>Usage</source>
        <translation>Verwendung</translation>
    </message>
    <message>
        <source>Created</source>
        <translation>Erzeugt</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>Läuft ab</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Change Expiry...</source>
        <translation>Ablaufdatum ändern...</translation>
    </message>
    <message>
        <source>Change when the subkey %1 expires</source>
        <translation>Ändern, wann der Unterschlüssel %1 abläuft</translation>
    </message>
    <message>
        <source>Revoke...</source>
        <translation>Widerrufen...</translation>
    </message>
    <message>
        <source>Revoke the subkey %1</source>
        <translation>Den Unterschlüssel %1 widerrufen</translation>
    </message>
    <message>
        <source>Certifications</source>
        <translation>Beglaubigungen</translation>
    </message>
    <message>
        <source>No other key has certified this user ID.</source>
        <translation>Kein anderer Schlüssel hat diese Benutzer-ID beglaubigt.</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>und %n weitere</numerusform>
            <numerusform>und %n weitere</numerusform>
        </translation>
    </message>
    <message>
        <source>No other key has certified a user ID of this key.</source>
        <translation>Kein anderer Schlüssel hat eine Benutzer-ID dieses Schlüssels beglaubigt.</translation>
    </message>
    <message>
        <source>Certified by</source>
        <translation>Beglaubigt von</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Backup written</source>
        <translation>Sicherung geschrieben</translation>
    </message>
</context>
<context>
    <name>KeyExpiryHint</name>
    <message>
        <source>Your key %1 expires on %2.</source>
        <translation>Ihr Schlüssel %1 läuft am %2 ab.</translation>
    </message>
</context>
<context>
    <name>KeyFileName</name>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <comment>file name of exported keys: the first key, then how many others the file holds</comment>
        <translation>
            <numerusform>%1 und %n weiterer</numerusform>
            <numerusform>%1 und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyFileWriter</name>
    <message>
        <source>No file name given</source>
        <translation>Kein Dateiname angegeben</translation>
    </message>
    <message>
        <source>It is a folder</source>
        <translation>Es ist ein Ordner</translation>
    </message>
    <message>
        <source>Import error</source>
        <translation>Importfehler</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
</context>
<context>
    <name>KeyGenDialog</name>
    <message>
        <source>Generate Key</source>
        <translation>Schlüssel erzeugen</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
    <message>
        <source>Expiration Date:</source>
        <translation>Ablaufdatum:</translation>
    </message>
    <message>
        <source>Never Expire</source>
        <translation>Läuft nie ab</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passphrase:</translation>
    </message>
    <message>
        <source>Repeat Password:</source>
        <translation>Passphrase wiederholen:</translation>
    </message>
    <message>
        <source>Generating Key...</source>
        <translation>Schlüssel wird erzeugt...</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>New key created</source>
        <translation>Neuer Schlüssel erzeugt</translation>
    </message>
    <message>
        <source>Key generation failed</source>
        <translation>Schlüsselerzeugung fehlgeschlagen</translation>
    </message>
    <message>
        <source>No key was created.
%1</source>
        <translation>Es wurde kein Schlüssel erzeugt.
%1</translation>
    </message>
    <message>
        <source>Email address:</source>
        <translation>E-Mail-Adresse:</translation>
    </message>
    <message>
        <source>Key size (in bits):</source>
        <translation>Schlüssellänge (in Bit):</translation>
    </message>
    <message>
        <source>Collecting random data for key generation.
This may take a while.
To speed up the process, use your computer
(e.g. browse the net, listen to music, ...)</source>
        <translation>Zufallsdaten für die Schlüsselerzeugung werden gesammelt.
Das kann eine Weile dauern.
Um den Vorgang zu beschleunigen, benutzen Sie Ihren Computer
(z. B. im Netz surfen, Musik hören, ...)</translation>
    </message>
    <message>
        <source>No passphrase</source>
        <translation>Keine Passphrase</translation>
    </message>
    <message>
        <source>New key created. Its fingerprint is:
%1

This is your first key. Export a backup of it now and keep the file in a safe place: anyone who gets it can use your key, and without it a lost keyring cannot be restored.</source>
        <translation>Neuer Schlüssel erzeugt. Sein Fingerabdruck ist:
%1

Dies ist Ihr erster Schlüssel. Exportieren Sie jetzt eine Sicherung davon und bewahren Sie die Datei an einem sicheren Ort auf: Wer sie bekommt, kann Ihren Schlüssel benutzen, und ohne sie lässt sich ein verlorener Schlüsselbund nicht wiederherstellen.</translation>
    </message>
    <message>
        <source>Export Backup...</source>
        <translation>Sicherung exportieren...</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>RSA</source>
        <translation>RSA</translation>
    </message>
    <message>
        <source>Curve25519 (ed25519 and cv25519)</source>
        <translation>Curve25519 (ed25519 und cv25519)</translation>
    </message>
    <message>
        <source>RSA is read by every OpenPGP program; Curve25519 keys are small and fast, and read by every current one</source>
        <translation>RSA liest jedes OpenPGP-Programm; Curve25519-Schlüssel sind klein und schnell und werden von jedem aktuellen gelesen</translation>
    </message>
    <message>
        <source>Algorithm:</source>
        <translation>Algorithmus:</translation>
    </message>
    <message>
        <source>Create the key without a passphrase? Anyone who gets a copy of your keyring folder %1 or a backup of the key can use your key.</source>
        <translation>Den Schlüssel ohne Passphrase erzeugen? Wer eine Kopie Ihres Schlüsselbund-Ordners %1 oder eine Sicherung des Schlüssels bekommt, kann Ihren Schlüssel benutzen.</translation>
    </message>
</context>
<context>
    <name>KeyGenPage</name>
    <message>
        <source>...for decrypting and signing messages</source>
        <translation>...zum Entschlüsseln und Signieren von Nachrichten</translation>
    </message>
    <message>
        <source>Offline tutorial</source>
        <translation>Offline-Anleitung</translation>
    </message>
    <message>
        <source>Create a key pair...</source>
        <translation>Ein Schlüsselpaar erzeugen...</translation>
    </message>
    <message>
        <source>You should create a new key pair. The pair consists of a public and a private key.&lt;br&gt;Other users can use the public key to encrypt messages for you and verify messages signed by you. You can use the private key to decrypt and sign messages.&lt;br&gt;For more information have a look at the offline tutorial (which then is shown in the main window):</source>
        <translation>Sie sollten ein neues Schlüsselpaar erzeugen. Das Paar besteht aus einem öffentlichen und einem privaten Schlüssel.&lt;br&gt;Andere Benutzer können mit dem öffentlichen Schlüssel Nachrichten für Sie verschlüsseln und von Ihnen signierte Nachrichten prüfen. Mit dem privaten Schlüssel können Sie Nachrichten entschlüsseln und signieren.&lt;br&gt;Mehr dazu finden Sie in der Offline-Anleitung (die dann im Hauptfenster angezeigt wird):</translation>
    </message>
    <message>
        <source>Create New Key...</source>
        <translation>Neuen Schlüssel erzeugen...</translation>
    </message>
</context>
<context>
    <name>KeyGenParameters</name>
    <message>
        <source>  Password and Repeat don&apos;t match.  </source>
        <translation>  Passphrase und Wiederholung stimmen nicht überein.  </translation>
    </message>
    <message>
        <source>  Password must not contain line breaks.  </source>
        <translation>  Die Passphrase darf keine Zeilenumbrüche enthalten.  </translation>
    </message>
    <message>
        <source>  Enter a name or an email address.  
</source>
        <translation>  Geben Sie einen Namen oder eine E-Mail-Adresse ein.  
</translation>
    </message>
    <message>
        <source>  A comment needs a name.  
</source>
        <translation>  Ein Kommentar braucht einen Namen.  
</translation>
    </message>
</context>
<context>
    <name>KeyImportDetailDialog</name>
    <message>
        <source>Key import details</source>
        <translation>Details zum Schlüsselimport</translation>
    </message>
    <message>
        <source>No keys found to import</source>
        <translation>Keine Schlüssel zum Importieren gefunden</translation>
    </message>
    <message>
        <source>Considered:</source>
        <translation>Betrachtet:</translation>
    </message>
    <message>
        <source>Public unchanged:</source>
        <translation>Öffentlich unverändert:</translation>
    </message>
    <message>
        <source>Imported:</source>
        <translation>Importiert:</translation>
    </message>
    <message>
        <source>Not imported:</source>
        <translation>Nicht importiert:</translation>
    </message>
    <message>
        <source>Private read:</source>
        <translation>Privat gelesen:</translation>
    </message>
    <message>
        <source>Private imported:</source>
        <translation>Privat importiert:</translation>
    </message>
    <message>
        <source>Private unchanged:</source>
        <translation>Privat unverändert:</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Fingerprint</source>
        <translation>Fingerabdruck</translation>
    </message>
    <message>
        <source>private</source>
        <translation>privat</translation>
    </message>
    <message>
        <source>public</source>
        <translation>öffentlich</translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation>unverändert</translation>
    </message>
    <message>
        <source>new key</source>
        <translation>neuer Schlüssel</translation>
    </message>
    <message>
        <source>new subkey</source>
        <translation>neuer Unterschlüssel</translation>
    </message>
    <message>
        <source>new signature</source>
        <translation>neue Signatur</translation>
    </message>
    <message>
        <source>The keys could not be imported:
%1</source>
        <translation>Die Schlüssel konnten nicht importiert werden:
%1</translation>
    </message>
    <message>
        <source>General key import info</source>
        <translation>Allgemeine Angaben zum Schlüsselimport</translation>
    </message>
    <message>
        <source>new user ID</source>
        <translation>neue Benutzer-ID</translation>
    </message>
    <message>
        <source>Changes</source>
        <translation>Änderungen</translation>
    </message>
</context>
<context>
    <name>KeyList</name>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Import Keys</source>
        <translation>Schlüssel importieren</translation>
    </message>
    <message>
        <source>Always import without bothering.</source>
        <translation>Immer ohne Rückfrage importieren.</translation>
    </message>
    <message>
        <source>Email</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Loading keys...</source>
        <translation>Schlüssel werden geladen...</translation>
    </message>
    <message>
        <source>Never</source>
        <comment>expiry</comment>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Revoked</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Expired</source>
        <translation>Abgelaufen</translation>
    </message>
    <message>
        <source>Key ID</source>
        <translation>Schlüssel-ID</translation>
    </message>
    <message>
        <source>Validity</source>
        <translation>Gültigkeit</translation>
    </message>
    <message>
        <source>Expires</source>
        <translation>Läuft ab</translation>
    </message>
    <message>
        <source>Find keys by name, e-mail, key id or fingerprint</source>
        <translation>Schlüssel nach Name, E-Mail, Schlüssel-ID oder Fingerabdruck suchen</translation>
    </message>
    <message>
        <source>&amp;Find Key</source>
        <translation>Schlüssel &amp;suchen</translation>
    </message>
    <message>
        <source>Every message is also encrypted for this key of yours (settings: &quot;Also encrypt for my own key&quot;).</source>
        <translation>Jede Nachricht wird auch für diesen Ihrer Schlüssel verschlüsselt (Einstellungen: &quot;Auch für meinen eigenen Schlüssel verschlüsseln&quot;).</translation>
    </message>
    <message>
        <source>Owner Trust</source>
        <translation>Besitzervertrauen</translation>
    </message>
    <message>
        <source>This key is revoked and cannot be used for encryption.</source>
        <translation>Dieser Schlüssel ist widerrufen und kann nicht zum Verschlüsseln verwendet werden.</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Read the keyring again, with the changes made outside sealpad</source>
        <translation>Den Schlüsselbund neu einlesen, mit den Änderungen, die außerhalb von sealpad gemacht wurden</translation>
    </message>
    <message>
        <source>You&apos;ve dropped something on the key list.
sealpad will now try to import the keys in it.</source>
        <translation>Sie haben etwas auf die Schlüsselliste gezogen.
sealpad versucht jetzt, Schlüssel daraus zu importieren.</translation>
    </message>
</context>
<context>
    <name>KeyMgmt</name>
    <message>
        <source>&amp;Close Key Management</source>
        <translation>Schlüsselverwaltung &amp;schließen</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Close Key Management</source>
        <translation>Schlüsselverwaltung schließen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Import New Key From File</source>
        <translation>Neuen Schlüssel aus Datei importieren</translation>
    </message>
    <message>
        <source>&amp;Clipboard</source>
        <translation>&amp;Zwischenablage</translation>
    </message>
    <message>
        <source>Import New Key From Clipboard</source>
        <translation>Neuen Schlüssel aus der Zwischenablage importieren</translation>
    </message>
    <message>
        <source>Import New Key From Keyserver</source>
        <translation>Neuen Schlüssel von einem Schlüsselserver importieren</translation>
    </message>
    <message>
        <source>Generate New Key</source>
        <translation>Neuen Schlüssel erzeugen</translation>
    </message>
    <message>
        <source>&amp;Key</source>
        <translation>&amp;Schlüssel</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Import key</source>
        <translation>Schlüssel importieren</translation>
    </message>
    <message>
        <source>Open Key</source>
        <translation>Schlüssel öffnen</translation>
    </message>
    <message>
        <source>Key Files</source>
        <translation>Schlüsseldateien</translation>
    </message>
    <message>
        <source>Keyring files</source>
        <translation>Schlüsselbunddateien</translation>
    </message>
    <message>
        <source>Export Key To File</source>
        <translation>Schlüssel in Datei exportieren</translation>
    </message>
    <message>
        <source>Deleting Keys</source>
        <translation>Schlüssel löschen</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Cannot open file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geöffnet werden:
%2.</translation>
    </message>
    <message>
        <source>Ctrl+W</source>
        <translation>Ctrl+W</translation>
    </message>
    <message>
        <source>Key Management</source>
        <translation>Schlüsselverwaltung</translation>
    </message>
    <message>
        <source>&amp;File...</source>
        <translation>&amp;Datei...</translation>
    </message>
    <message>
        <source>&amp;Keyserver...</source>
        <translation>&amp;Schlüsselserver...</translation>
    </message>
    <message>
        <source>Delete the selected keys</source>
        <translation>Die ausgewählten Schlüssel löschen</translation>
    </message>
    <message>
        <source>Delete the checked keys</source>
        <translation>Die markierten Schlüssel löschen</translation>
    </message>
    <message>
        <source>Generate Key...</source>
        <translation>Schlüssel erzeugen...</translation>
    </message>
    <message>
        <source>&amp;Import Key From</source>
        <translation>Schlüssel &amp;importieren aus</translation>
    </message>
    <message>
        <source>&lt;b&gt;Are you sure that you want to delete the following keys?&lt;/b&gt;&lt;br/&gt;&lt;br/&gt;</source>
        <translation>&lt;b&gt;Wollen Sie die folgenden Schlüssel wirklich löschen?&lt;/b&gt;&lt;br/&gt;&lt;br/&gt;</translation>
    </message>
    <message>
        <source>&lt;br/&gt;The action cannot be undone.</source>
        <translation>&lt;br/&gt;Das kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Export Checked Keys To &amp;Clipboard</source>
        <translation>Markierte Schlüssel in die &amp;Zwischenablage exportieren</translation>
    </message>
    <message>
        <source>Export the checked keys to the clipboard</source>
        <translation>Die markierten Schlüssel in die Zwischenablage exportieren</translation>
    </message>
    <message>
        <source>Export Checked Keys To &amp;File...</source>
        <translation>Markierte Schlüssel in &amp;Datei exportieren...</translation>
    </message>
    <message>
        <source>Export the checked keys to a file</source>
        <translation>Die markierten Schlüssel in eine Datei exportieren</translation>
    </message>
    <message>
        <source>Delete Selected Keys</source>
        <translation>Ausgewählte Schlüssel löschen</translation>
    </message>
    <message>
        <source>Delete Checked Keys</source>
        <translation>Markierte Schlüssel löschen</translation>
    </message>
    <message>
        <source>Show Details of Selected Key</source>
        <translation>Details des ausgewählten Schlüssels anzeigen</translation>
    </message>
    <message>
        <source>Show the details of the selected key</source>
        <translation>Die Details des ausgewählten Schlüssels anzeigen</translation>
    </message>
    <message>
        <source>Change Expiration Date...</source>
        <translation>Ablaufdatum ändern...</translation>
    </message>
    <message>
        <source>Change when the selected own key expires</source>
        <translation>Ändern, wann der ausgewählte eigene Schlüssel abläuft</translation>
    </message>
    <message>
        <source>Change Passphrase...</source>
        <translation>Passphrase ändern...</translation>
    </message>
    <message>
        <source>Change the passphrase of the selected own key</source>
        <translation>Die Passphrase des ausgewählten eigenen Schlüssels ändern</translation>
    </message>
    <message>
        <source>Set Owner Trust...</source>
        <translation>Besitzervertrauen festlegen...</translation>
    </message>
    <message>
        <source>Set how far you trust the owner of the selected key to certify keys</source>
        <translation>Festlegen, wie weit Sie dem Besitzer des ausgewählten Schlüssels beim Beglaubigen von Schlüsseln vertrauen</translation>
    </message>
    <message>
        <source>The expiration date of %1 was changed.</source>
        <translation>Das Ablaufdatum von %1 wurde geändert.</translation>
    </message>
    <message>
        <source>Change Expiration Date</source>
        <translation>Ablaufdatum ändern</translation>
    </message>
    <message>
        <source>The expiration date of %1 was not changed.</source>
        <translation>Das Ablaufdatum von %1 wurde nicht geändert.</translation>
    </message>
    <message>
        <source>The passphrase of %1 was changed.</source>
        <translation>Die Passphrase von %1 wurde geändert.</translation>
    </message>
    <message>
        <source>Change Passphrase</source>
        <translation>Passphrase ändern</translation>
    </message>
    <message>
        <source>The passphrase of %1 was not changed.</source>
        <translation>Die Passphrase von %1 wurde nicht geändert.</translation>
    </message>
    <message>
        <source>The owner trust of %1 was set.</source>
        <translation>Das Besitzervertrauen von %1 wurde festgelegt.</translation>
    </message>
    <message>
        <source>Set Owner Trust</source>
        <translation>Besitzervertrauen festlegen</translation>
    </message>
    <message>
        <source>The owner trust of %1 was not changed.</source>
        <translation>Das Besitzervertrauen von %1 wurde nicht geändert.</translation>
    </message>
    <message>
        <source>Add User ID...</source>
        <translation>Benutzer-ID hinzufügen...</translation>
    </message>
    <message>
        <source>Add a name or e-mail address to your selected key</source>
        <translation>Ihrem ausgewählten Schlüssel einen Namen oder eine E-Mail-Adresse hinzufügen</translation>
    </message>
    <message>
        <source>Revoke User ID...</source>
        <translation>Benutzer-ID widerrufen...</translation>
    </message>
    <message>
        <source>Mark a user ID of your selected key as no longer used</source>
        <translation>Eine Benutzer-ID Ihres ausgewählten Schlüssels als nicht mehr benutzt kennzeichnen</translation>
    </message>
    <message>
        <source>Set as Primary User ID</source>
        <translation>Als primäre Benutzer-ID festlegen</translation>
    </message>
    <message>
        <source>Choose the user ID your selected key is shown with</source>
        <translation>Die Benutzer-ID wählen, mit der Ihr ausgewählter Schlüssel angezeigt wird</translation>
    </message>
    <message>
        <source>Add Subkey...</source>
        <translation>Unterschlüssel hinzufügen...</translation>
    </message>
    <message>
        <source>Add a key for signing, encryption or authentication to your selected key</source>
        <translation>Ihrem ausgewählten Schlüssel einen Schlüssel zum Signieren, Verschlüsseln oder Authentisieren hinzufügen</translation>
    </message>
    <message>
        <source>Select one of your own keys (a key whose secret part is in your keyring) first.</source>
        <translation>Wählen Sie zuerst einen Ihrer eigenen Schlüssel aus (einen Schlüssel, dessen geheimer Teil in Ihrem Schlüsselbund ist).</translation>
    </message>
    <message>
        <source>Add User ID</source>
        <translation>Benutzer-ID hinzufügen</translation>
    </message>
    <message>
        <source>User ID added</source>
        <translation>Benutzer-ID hinzugefügt</translation>
    </message>
    <message>
        <source>Revoke User ID</source>
        <translation>Benutzer-ID widerrufen</translation>
    </message>
    <message>
        <source>%1 has only one valid user ID, which cannot be revoked: a key needs one to be used.</source>
        <translation>%1 hat nur eine gültige Benutzer-ID, und die kann nicht widerrufen werden: Ohne eine ist ein Schlüssel nicht zu gebrauchen.</translation>
    </message>
    <message>
        <source>Which user ID of %1 do you no longer use? Others will see it as revoked once you publish the key again.</source>
        <translation>Welche Benutzer-ID von %1 benutzen Sie nicht mehr? Andere sehen sie als widerrufen, sobald Sie den Schlüssel erneut veröffentlichen.</translation>
    </message>
    <message>
        <source>User ID revoked</source>
        <translation>Benutzer-ID widerrufen</translation>
    </message>
    <message>
        <source>%1 has no other valid user ID.</source>
        <translation>%1 hat keine andere gültige Benutzer-ID.</translation>
    </message>
    <message>
        <source>Which user ID is %1 to be shown with?</source>
        <translation>Mit welcher Benutzer-ID soll %1 angezeigt werden?</translation>
    </message>
    <message>
        <source>Primary user ID changed</source>
        <translation>Primäre Benutzer-ID geändert</translation>
    </message>
    <message>
        <source>Add Subkey</source>
        <translation>Unterschlüssel hinzufügen</translation>
    </message>
    <message>
        <source>Subkey added</source>
        <translation>Unterschlüssel hinzugefügt</translation>
    </message>
    <message>
        <source>Change Subkey Expiration Date...</source>
        <translation>Ablaufdatum eines Unterschlüssels ändern...</translation>
    </message>
    <message>
        <source>Change when a subkey of your selected key expires</source>
        <translation>Ändern, wann ein Unterschlüssel Ihres ausgewählten Schlüssels abläuft</translation>
    </message>
    <message>
        <source>Revoke Subkey...</source>
        <translation>Unterschlüssel widerrufen...</translation>
    </message>
    <message>
        <source>Revoke a subkey of your selected key, for example one that was compromised</source>
        <translation>Einen Unterschlüssel Ihres ausgewählten Schlüssels widerrufen, zum Beispiel einen kompromittierten</translation>
    </message>
    <message>
        <source>Change Subkey Expiration Date</source>
        <translation>Ablaufdatum eines Unterschlüssels ändern</translation>
    </message>
    <message>
        <source>%1 has no subkey that could be changed.</source>
        <translation>%1 hat keinen Unterschlüssel, der geändert werden könnte.</translation>
    </message>
    <message>
        <source>Which subkey of %1 is to expire on another date?</source>
        <translation>Welcher Unterschlüssel von %1 soll an einem anderen Datum ablaufen?</translation>
    </message>
    <message>
        <source>Revoke Subkey</source>
        <translation>Unterschlüssel widerrufen</translation>
    </message>
    <message>
        <source>%1 has no subkey that could be revoked.</source>
        <translation>%1 hat keinen Unterschlüssel, der widerrufen werden könnte.</translation>
    </message>
    <message>
        <source>%1 is one of YOUR keys: its secret key is in your keyring.
Fingerprint: %2

Deleting it deletes the secret key too. Without a backup the key is lost for good, and so is everything encrypted to it: nobody can decrypt those messages and files any more, not even you.

Export a backup first, or delete the key?</source>
        <translation>%1 ist einer IHRER Schlüssel: Sein geheimer Schlüssel ist in Ihrem Schlüsselbund.
Fingerabdruck: %2

Beim Löschen wird auch der geheime Schlüssel gelöscht. Ohne Sicherung ist der Schlüssel für immer verloren und mit ihm alles, was an ihn verschlüsselt wurde: Niemand kann diese Nachrichten und Dateien mehr entschlüsseln, auch Sie nicht.

Zuerst eine Sicherung exportieren oder den Schlüssel löschen?</translation>
    </message>
    <message>
        <source>Delete Your Own Key</source>
        <translation>Eigenen Schlüssel löschen</translation>
    </message>
    <message>
        <source>A backup of the key was written to %1.</source>
        <translation>Eine Sicherung des Schlüssels wurde in %1 geschrieben.</translation>
    </message>
    <message>
        <source>Export Backup...</source>
        <translation>Sicherung exportieren...</translation>
    </message>
    <message>
        <source>Delete Key</source>
        <translation>Schlüssel löschen</translation>
    </message>
    <message>
        <source>Select one key in the table first.</source>
        <translation>Wählen Sie zuerst einen einzelnen Schlüssel in der Tabelle.</translation>
    </message>
    <message>
        <source>The selected key is revoked: it can no longer be changed.</source>
        <translation>Der ausgewählte Schlüssel ist widerrufen: Er kann nicht mehr geändert werden.</translation>
    </message>
    <message>
        <source>The selected key has no subkey.</source>
        <translation>Der ausgewählte Schlüssel hat keinen Unterschlüssel.</translation>
    </message>
    <message>
        <source>The key was not changed.</source>
        <translation>Der Schlüssel wurde nicht geändert.</translation>
    </message>
    <message>
        <source>New Group from Checked Keys...</source>
        <translation>Neue Gruppe aus markierten Schlüsseln...</translation>
    </message>
    <message>
        <source>New Group</source>
        <translation>Neue Gruppe</translation>
    </message>
    <message>
        <source>Make a recipient group of the checked keys</source>
        <translation>Eine Empfängergruppe aus den markierten Schlüsseln bilden</translation>
    </message>
    <message>
        <source>Rename Group...</source>
        <translation>Gruppe umbenennen...</translation>
    </message>
    <message>
        <source>Rename Group</source>
        <translation>Gruppe umbenennen</translation>
    </message>
    <message>
        <source>Rename the selected recipient group</source>
        <translation>Die gewählte Empfängergruppe umbenennen</translation>
    </message>
    <message>
        <source>Change Group...</source>
        <translation>Gruppe ändern...</translation>
    </message>
    <message>
        <source>Change Group</source>
        <translation>Gruppe ändern</translation>
    </message>
    <message>
        <source>Change the name and the members of the selected recipient group</source>
        <translation>Namen und Mitglieder der gewählten Empfängergruppe ändern</translation>
    </message>
    <message>
        <source>Delete Group</source>
        <translation>Gruppe löschen</translation>
    </message>
    <message>
        <source>Delete the selected recipient group; its keys stay in the keyring</source>
        <translation>Die gewählte Empfängergruppe löschen; ihre Schlüssel bleiben im Schlüsselbund</translation>
    </message>
    <message>
        <source>&amp;Groups</source>
        <translation>&amp;Gruppen</translation>
    </message>
    <message>
        <source>Select a group above the keys first.</source>
        <translation>Wählen Sie zuerst eine Gruppe über den Schlüsseln aus.</translation>
    </message>
    <message>
        <source>Name of the group:</source>
        <translation>Name der Gruppe:</translation>
    </message>
    <message>
        <source>Check the keys of the group&apos;s members in the table first.</source>
        <translation>Markieren Sie zuerst die Schlüssel der Gruppenmitglieder in der Tabelle.</translation>
    </message>
    <message>
        <source>There are %1 groups already, as many as sealpad keeps. Delete one first.</source>
        <translation>Es gibt bereits %1 Gruppen, so viele, wie sealpad speichert. Löschen Sie zuerst eine.</translation>
    </message>
    <message>
        <source>A group holds at most %1 keys.</source>
        <translation>Eine Gruppe umfasst höchstens %1 Schlüssel.</translation>
    </message>
    <message numerus="yes">
        <source>Group %1 made of %n key(s)</source>
        <translation>
            <numerusform>Gruppe %1 aus %n Schlüssel gebildet</numerusform>
            <numerusform>Gruppe %1 aus %n Schlüsseln gebildet</numerusform>
        </translation>
    </message>
    <message>
        <source>Group %1 renamed to %2</source>
        <translation>Gruppe %1 in %2 umbenannt</translation>
    </message>
    <message numerus="yes">
        <source>Group %1 changed: %n key(s)</source>
        <translation>
            <numerusform>Gruppe %1 geändert: %n Schlüssel</numerusform>
            <numerusform>Gruppe %1 geändert: %n Schlüssel</numerusform>
        </translation>
    </message>
    <message>
        <source>Delete the group %1? Its keys stay in your keyring.</source>
        <translation>Die Gruppe %1 löschen? Ihre Schlüssel bleiben in Ihrem Schlüsselbund.</translation>
    </message>
    <message>
        <source>Group %1 deleted</source>
        <translation>Gruppe %1 gelöscht</translation>
    </message>
    <message>
        <source>Import key from</source>
        <comment>tool bar</comment>
        <translation>Importieren aus</translation>
    </message>
    <message>
        <source>Delete Checked Keys</source>
        <comment>tool bar</comment>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Export Checked Keys To File</source>
        <comment>tool bar</comment>
        <translation>In Datei</translation>
    </message>
    <message>
        <source>Export Checked Keys To Clipboard</source>
        <comment>tool bar</comment>
        <translation>In Zwischenablage</translation>
    </message>
</context>
<context>
    <name>KeyReports</name>
    <message>
        <source>Public key of %1 written to %2</source>
        <translation>Öffentlicher Schlüssel von %1 nach %2 geschrieben</translation>
    </message>
    <message numerus="yes">
        <source>%n public keys written to %1</source>
        <translation>
            <numerusform>%n öffentlicher Schlüssel nach %1 geschrieben</numerusform>
            <numerusform>%n öffentliche Schlüssel nach %1 geschrieben</numerusform>
        </translation>
    </message>
    <message>
        <source>Private key of %1 written to %2. Keep this file safe: anyone who gets it can use your key.</source>
        <translation>Privater Schlüssel von %1 nach %2 geschrieben. Bewahren Sie diese Datei sicher auf: Wer sie bekommt, kann Ihren Schlüssel benutzen.</translation>
    </message>
    <message>
        <source>Key of %1 deleted</source>
        <translation>Schlüssel von %1 gelöscht</translation>
    </message>
    <message numerus="yes">
        <source>%n keys deleted</source>
        <translation>
            <numerusform>%n Schlüssel gelöscht</numerusform>
            <numerusform>%n Schlüssel gelöscht</numerusform>
        </translation>
    </message>
    <message>
        <source>The key of %1 could not be deleted</source>
        <translation>Der Schlüssel von %1 konnte nicht gelöscht werden</translation>
    </message>
    <message numerus="yes">
        <source>%n keys could not be deleted</source>
        <translation>
            <numerusform>%n Schlüssel konnte nicht gelöscht werden</numerusform>
            <numerusform>%n Schlüssel konnten nicht gelöscht werden</numerusform>
        </translation>
    </message>
    <message>
        <source>The keys could not be imported: %1</source>
        <translation>Die Schlüssel konnten nicht importiert werden: %1</translation>
    </message>
    <message>
        <source>No keys found to import</source>
        <translation>Keine Schlüssel zum Importieren gefunden</translation>
    </message>
    <message>
        <source>Key import done. %1</source>
        <translation>Schlüsselimport beendet. %1</translation>
    </message>
</context>
<context>
    <name>KeyServerImportDialog</name>
    <message>
        <source>revoked</source>
        <translation>widerrufen</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>deaktiviert</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Importieren</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Search string:</source>
        <translation>Suchbegriff:</translation>
    </message>
    <message>
        <source>Keyserver:</source>
        <translation>Schlüsselserver:</translation>
    </message>
    <message>
        <source>Import Keys from Keyserver</source>
        <translation>Schlüssel von einem Schlüsselserver importieren</translation>
    </message>
    <message>
        <source>UID</source>
        <translation>Benutzer-ID</translation>
    </message>
    <message>
        <source>Creation date</source>
        <translation>Erstellt am</translation>
    </message>
    <message>
        <source>Tag</source>
        <translation>Markierung</translation>
    </message>
    <message>
        <source>The keyserver&apos;s reply is larger than %1 MiB; it was stopped.</source>
        <translation>Die Antwort des Schlüsselservers ist größer als %1 MiB; sie wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The keyserver did not answer within %1 seconds; the request was stopped.</source>
        <translation>Der Schlüsselserver hat nicht innerhalb von %1 Sekunden geantwortet; die Anfrage wurde abgebrochen.</translation>
    </message>
    <message>
        <source>Couldn&apos;t contact keyserver!</source>
        <translation>Der Schlüsselserver war nicht erreichbar!</translation>
    </message>
    <message>
        <source>Too many responses from keyserver!</source>
        <translation>Zu viele Antworten vom Schlüsselserver!</translation>
    </message>
    <message>
        <source>No keys found containing the search string!</source>
        <translation>Keine Schlüssel mit diesem Suchbegriff gefunden!</translation>
    </message>
    <message>
        <source>Insufficiently specific search string!</source>
        <translation>Der Suchbegriff ist nicht genau genug!</translation>
    </message>
    <message>
        <source>Error while contacting keyserver!</source>
        <translation>Fehler bei der Verbindung zum Schlüsselserver!</translation>
    </message>
    <message>
        <source>The keyserver&apos;s reply could not be read: %1</source>
        <translation>Die Antwort des Schlüsselservers konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The keyserver sent no key for %1.</source>
        <translation>Der Schlüsselserver hat keinen Schlüssel für %1 gesendet.</translation>
    </message>
    <message>
        <source>Key imported</source>
        <translation>Schlüssel importiert</translation>
    </message>
    <message numerus="yes">
        <source>Key imported. The keyserver also sent %n other key(s), not the key %1 asked for; they were left out:</source>
        <translation>
            <numerusform>Schlüssel importiert. Der Schlüsselserver hat außerdem %n anderen Schlüssel gesendet, nicht den angefragten Schlüssel %1; er wurde weggelassen:</numerusform>
            <numerusform>Schlüssel importiert. Der Schlüsselserver hat außerdem %n andere Schlüssel gesendet, nicht den angefragten Schlüssel %1; sie wurden weggelassen:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The keyserver sent %n key(s), none of them the key %1 asked for; nothing was imported. Left out:</source>
        <translation>
            <numerusform>Der Schlüsselserver hat %n Schlüssel gesendet, nicht den angefragten Schlüssel %1; es wurde nichts importiert. Weggelassen:</numerusform>
            <numerusform>Der Schlüsselserver hat %n Schlüssel gesendet, keiner davon ist der angefragte Schlüssel %1; es wurde nichts importiert. Weggelassen:</numerusform>
        </translation>
    </message>
    <message>
        <source>The keyserver sent %1 keys for one key id; nothing was imported.</source>
        <translation>Der Schlüsselserver hat für eine Schlüssel-ID %1 Schlüssel gesendet; es wurde nichts importiert.</translation>
    </message>
    <message>
        <source>The keyserver sent compressed data for one key id, whose keys cannot be counted; nothing was imported.</source>
        <translation>Der Schlüsselserver hat für eine Schlüssel-ID komprimierte Daten gesendet, deren Schlüssel sich nicht zählen lassen; es wurde nichts importiert.</translation>
    </message>
    <message>
        <source>The keyserver&apos;s reply holds more than %1 OpenPGP packets; nothing was imported.</source>
        <translation>Die Antwort des Schlüsselservers enthält mehr als %1 OpenPGP-Pakete; es wurde nichts importiert.</translation>
    </message>
    <message>
        <source>The keyserver&apos;s reply could not be checked within %1 seconds; nothing was imported.</source>
        <translation>Die Antwort des Schlüsselservers konnte nicht innerhalb von %1 Sekunden geprüft werden; es wurde nichts importiert.</translation>
    </message>
    <message>
        <source>Key ID</source>
        <translation>Schlüssel-ID</translation>
    </message>
    <message>
        <source>No keys found; the input may be a key ID, retrying the search with 0x.</source>
        <translation>Keine Schlüssel gefunden, die Eingabe ist vielleicht eine Schlüssel-ID; die Suche wird mit 0x wiederholt.</translation>
    </message>
    <message>
        <source>%1 keys found. Double-click a key to import it.</source>
        <translation>%1 Schlüssel gefunden. Doppelklicken Sie auf einen Schlüssel, um ihn zu importieren.</translation>
    </message>
    <message>
        <source>Cance&amp;l</source>
        <translation>Abbreche&amp;n</translation>
    </message>
    <message>
        <source>No keyserver is set up. Keyservers are set up in the settings, on the Keyserver tab.</source>
        <translation>Es ist kein Schlüsselserver eingerichtet. Schlüsselserver werden in den Einstellungen auf der Seite „Schlüsselserver“ eingerichtet.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a keyserver address. Keyservers are set up in the settings, on the Keyserver tab.</source>
        <translation>„%1“ ist keine Schlüsselserver-Adresse. Schlüsselserver werden in den Einstellungen auf der Seite „Schlüsselserver“ eingerichtet.</translation>
    </message>
    <message>
        <source>Type a name, an e-mail address or a key ID to search for.</source>
        <translation>Geben Sie einen Namen, eine E-Mail-Adresse oder eine Schlüssel-ID ein, nach der gesucht werden soll.</translation>
    </message>
    <message>
        <source>The request was cancelled.</source>
        <translation>Die Anfrage wurde abgebrochen.</translation>
    </message>
    <message>
        <source>1 key found. Double-click it to import it.</source>
        <translation>1 Schlüssel gefunden. Doppelklicken Sie darauf, um ihn zu importieren.</translation>
    </message>
    <message>
        <source>in your keyring</source>
        <translation>in Ihrem Schlüsselbund</translation>
    </message>
    <message>
        <source>The keyserver has no key %1.</source>
        <translation>Der Schlüsselserver hat keinen Schlüssel %1.</translation>
    </message>
    <message>
        <source>Fetched from the keyserver %1.</source>
        <translation>Vom Schlüsselserver %1 geholt.</translation>
    </message>
    <message>
        <source>Fetched from the Web Key Directory of %1, for %2.</source>
        <translation>Aus dem Web Key Directory von %1 geholt, für %2.</translation>
    </message>
    <message>
        <source>The key data holds %1 keys, more than one address has; nothing of it was imported.</source>
        <translation>Die Schlüsseldaten enthalten %1 Schlüssel, mehr als eine Adresse hat; nichts davon wurde importiert.</translation>
    </message>
    <message>
        <source>The key data is compressed, so its keys cannot be counted; nothing of it was imported.</source>
        <translation>Die Schlüsseldaten sind komprimiert, daher lassen sich ihre Schlüssel nicht zählen; nichts davon wurde importiert.</translation>
    </message>
    <message>
        <source>The key data holds more than %1 OpenPGP packets; nothing of it was imported.</source>
        <translation>Die Schlüsseldaten enthalten mehr als %1 OpenPGP-Pakete; nichts davon wurde importiert.</translation>
    </message>
    <message>
        <source>The key data could not be checked within %1 seconds; nothing of it was imported.</source>
        <translation>Die Schlüsseldaten konnten nicht innerhalb von %1 Sekunden geprüft werden; nichts davon wurde importiert.</translation>
    </message>
    <message>
        <source>The key data could not be read: %1</source>
        <translation>Die Schlüsseldaten konnten nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>The Web Key Directory of %1 has no key for %2.</source>
        <translation>Das Web Key Directory von %1 hat keinen Schlüssel für %2.</translation>
    </message>
    <message>
        <source>The Web Key Directory of %1 could not be asked: %2</source>
        <translation>Das Web Key Directory von %1 konnte nicht abgefragt werden: %2</translation>
    </message>
    <message>
        <source>The Web Key Directory of %1 sent key data that was refused: %2</source>
        <translation>Das Web Key Directory von %1 hat Schlüsseldaten gesendet, die abgelehnt wurden: %2</translation>
    </message>
    <message>
        <source>The Web Key Directory of %1 has no key %2 with a valid user id %3.</source>
        <translation>Das Web Key Directory von %1 hat keinen Schlüssel %2 mit einer gültigen Benutzer-ID %3.</translation>
    </message>
    <message>
        <source>Asking the Web Key Directory of %1...</source>
        <translation>Das Web Key Directory von %1 wird abgefragt …</translation>
    </message>
    <message>
        <source>The Web Key Directory of %1 sent no key with a valid user id %2; nothing of it is listed.</source>
        <translation>Das Web Key Directory von %1 hat keinen Schlüssel mit einer gültigen Benutzer-ID %2 gesendet; nichts davon wird aufgeführt.</translation>
    </message>
    <message numerus="yes">
        <source>The Web Key Directory of %1 has %n key(s) for %2, listed first.</source>
        <translation>
            <numerusform>Das Web Key Directory von %1 hat %n Schlüssel für %2, oben aufgeführt.</numerusform>
            <numerusform>Das Web Key Directory von %1 hat %n Schlüssel für %2, oben aufgeführt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n other key(s) of its reply, without a valid user id of that address, were left out.</source>
        <translation>
            <numerusform>%n weiterer Schlüssel seiner Antwort ohne gültige Benutzer-ID dieser Adresse wurde ausgelassen.</numerusform>
            <numerusform>%n weitere Schlüssel seiner Antwort ohne gültige Benutzer-ID dieser Adresse wurden ausgelassen.</numerusform>
        </translation>
    </message>
    <message>
        <source>Web Key Directory of %1</source>
        <translation>Web Key Directory von %1</translation>
    </message>
</context>
<context>
    <name>KeyTexts</name>
    <message>
        <source>revoked</source>
        <translation>widerrufen</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>abgelaufen</translation>
    </message>
    <message>
        <source>invalid</source>
        <translation>ungültig</translation>
    </message>
    <message>
        <source>valid</source>
        <translation>gültig</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>deaktiviert</translation>
    </message>
    <message>
        <source>Sign</source>
        <translation>Signieren</translation>
    </message>
    <message>
        <source>Encrypt</source>
        <translation>Verschlüsseln</translation>
    </message>
    <message>
        <source>Certify</source>
        <translation>Beglaubigen</translation>
    </message>
    <message>
        <source>Authenticate</source>
        <translation>Authentisieren</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>bad signature</source>
        <translation>ungültige Signatur</translation>
    </message>
    <message>
        <source>not checked: the key is not in your keyring</source>
        <translation>nicht geprüft: der Schlüssel ist nicht in Ihrem Schlüsselbund</translation>
    </message>
    <message>
        <source>not checked</source>
        <translation>nicht geprüft</translation>
    </message>
    <message>
        <source>revoked on %1</source>
        <translation>widerrufen am %1</translation>
    </message>
    <message>
        <source>exportable</source>
        <translation>exportierbar</translation>
    </message>
    <message>
        <source>local</source>
        <translation>lokal</translation>
    </message>
    <message>
        <source>unknown key</source>
        <translation>unbekannter Schlüssel</translation>
    </message>
    <message>
        <source>expires %1</source>
        <translation>läuft am %1 ab</translation>
    </message>
    <message>
        <source>never expires</source>
        <translation>läuft nie ab</translation>
    </message>
    <message>
        <source>%1: %2, %3, %4</source>
        <translation>%1: %2, %3, %4</translation>
    </message>
    <message>
        <source>Undefined</source>
        <translation>Nicht festgelegt</translation>
    </message>
    <message>
        <source>Never</source>
        <comment>validity</comment>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Marginal</source>
        <translation>Marginal</translation>
    </message>
    <message>
        <source>Full</source>
        <translation>Vollständig</translation>
    </message>
    <message>
        <source>Ultimate</source>
        <translation>Uneingeschränkt</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>None</source>
        <comment>owner trust</comment>
        <translation>Kein</translation>
    </message>
    <message>
        <source>Marginal</source>
        <comment>owner trust</comment>
        <translation>Gering</translation>
    </message>
    <message>
        <source>Full</source>
        <comment>owner trust</comment>
        <translation>Vollständig</translation>
    </message>
    <message>
        <source>Ultimate</source>
        <comment>owner trust</comment>
        <translation>Uneingeschränkt</translation>
    </message>
    <message>
        <source>Unknown</source>
        <comment>owner trust</comment>
        <translation>Unbekannt</translation>
    </message>
</context>
<context>
    <name>KeyserverTab</name>
    <message>
        <source>Default keyserver for import:</source>
        <translation>Standard-Schlüsselserver für den Import:</translation>
    </message>
    <message>
        <source>&amp;Remove</source>
        <translation>&amp;Entfernen</translation>
    </message>
    <message>
        <source>A keyserver, such as hkps://keys.openpgp.org</source>
        <translation>Ein Schlüsselserver, etwa hkps://keys.openpgp.org</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Keyservers</source>
        <translation>Schlüsselserver</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a keyserver address. Write hkps://, https://, hkp:// or http:// and the server&apos;s host name, such as hkps://keys.openpgp.org.</source>
        <translation>„%1“ ist keine Schlüsselserver-Adresse. Schreiben Sie hkps://, https://, hkp:// oder http:// und den Hostnamen des Servers, etwa hkps://keys.openpgp.org.</translation>
    </message>
    <message>
        <source>%1 is already in the list.</source>
        <translation>%1 ist bereits in der Liste.</translation>
    </message>
    <message>
        <source>%1 was added to the list.</source>
        <translation>%1 wurde der Liste hinzugefügt.</translation>
    </message>
    <message>
        <source>%1 was removed from the list.</source>
        <translation>%1 wurde aus der Liste entfernt.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>Open a new file</source>
        <translation>Eine neue Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Open an existing file</source>
        <translation>Eine vorhandene Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>Save the current File</source>
        <translation>Die aktuelle Datei speichern</translation>
    </message>
    <message>
        <source>Save &amp;As</source>
        <translation>Speichern &amp;unter</translation>
    </message>
    <message>
        <source>Save the current File as...</source>
        <translation>Die aktuelle Datei speichern unter...</translation>
    </message>
    <message>
        <source>Print Document</source>
        <translation>Dokument drucken</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>S&amp;chließen</translation>
    </message>
    <message>
        <source>Close file</source>
        <translation>Datei schließen</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit Program</source>
        <translation>Programm beenden</translation>
    </message>
    <message>
        <source>&amp;Encrypt</source>
        <translation>&amp;Verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt Message</source>
        <translation>Nachricht verschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Decrypt</source>
        <translation>&amp;Entschlüsseln</translation>
    </message>
    <message>
        <source>Decrypt Message</source>
        <translation>Nachricht entschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Sign</source>
        <translation>&amp;Signieren</translation>
    </message>
    <message>
        <source>Sign Message</source>
        <translation>Nachricht signieren</translation>
    </message>
    <message>
        <source>&amp;Verify</source>
        <translation>&amp;Prüfen</translation>
    </message>
    <message>
        <source>Verify Message</source>
        <translation>Nachricht prüfen</translation>
    </message>
    <message>
        <source>&amp;Editor</source>
        <translation>&amp;Editor</translation>
    </message>
    <message>
        <source>Import New Key From Editor</source>
        <translation>Neuen Schlüssel aus dem Editor importieren</translation>
    </message>
    <message>
        <source>Remove &amp;spacing</source>
        <translation>Leerzeilen ent&amp;fernen</translation>
    </message>
    <message>
        <source>Manage &amp;keys</source>
        <translation>Schlüssel &amp;verwalten</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy the current selection&apos;s contents to the clipboard</source>
        <translation>Den Inhalt der aktuellen Auswahl in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;Quote</source>
        <translation>&amp;Zitieren</translation>
    </message>
    <message>
        <source>Quote whole text</source>
        <translation>Den ganzen Text zitieren</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>Cut the current selection&apos;s contents to the clipboard</source>
        <translation>Den Inhalt der aktuellen Auswahl ausschneiden und in die Zwischenablage legen</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>E&amp;infügen</translation>
    </message>
    <message>
        <source>Paste Text From Clipboard</source>
        <translation>Text aus der Zwischenablage einfügen</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>Alles aus&amp;wählen</translation>
    </message>
    <message>
        <source>Select the whole text</source>
        <translation>Den ganzen Text auswählen</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
    <message>
        <source>Undo Last Edit Action</source>
        <translation>Letzte Bearbeitung rückgängig machen</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>Wieder&amp;herstellen</translation>
    </message>
    <message>
        <source>Redo Last Edit Action</source>
        <translation>Letzte Bearbeitung wiederherstellen</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Ü&amp;ber</translation>
    </message>
    <message>
        <source>Show the application&apos;s About box</source>
        <translation>Informationen über das Programm anzeigen</translation>
    </message>
    <message>
        <source>Encrypt/Decrypt File</source>
        <translation>Datei ver-/entschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt File</source>
        <translation>Datei verschlüsseln</translation>
    </message>
    <message>
        <source>Decrypt File</source>
        <translation>Datei entschlüsseln</translation>
    </message>
    <message>
        <source>Open settings dialog</source>
        <translation>Den Einstellungsdialog öffnen</translation>
    </message>
    <message>
        <source>Translate sealpad</source>
        <translation>sealpad übersetzen</translation>
    </message>
    <message>
        <source>Translate sealpad yourself</source>
        <translation>sealpad selbst übersetzen</translation>
    </message>
    <message>
        <source>Online &amp;Tutorials</source>
        <translation>Online-A&amp;nleitungen</translation>
    </message>
    <message>
        <source>Open Online Tutorials</source>
        <translation>Online-Anleitungen öffnen</translation>
    </message>
    <message>
        <source>Integrated Help</source>
        <translation>Eingebaute Hilfe</translation>
    </message>
    <message>
        <source>Open integrated Help</source>
        <translation>Die eingebaute Hilfe öffnen</translation>
    </message>
    <message>
        <source>Open the wizard</source>
        <translation>Den Assistenten öffnen</translation>
    </message>
    <message>
        <source>Remove PGP Header</source>
        <translation>PGP-Kopfzeilen entfernen</translation>
    </message>
    <message>
        <source>Add PGP Header</source>
        <translation>PGP-Kopfzeilen hinzufügen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Crypt</source>
        <translation>&amp;Krypto</translation>
    </message>
    <message>
        <source>&amp;Keys</source>
        <translation>&amp;Schlüssel</translation>
    </message>
    <message>
        <source>&amp;Steganography</source>
        <translation>S&amp;teganografie</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Crypt</source>
        <translation>Krypto</translation>
    </message>
    <message>
        <source>Encrypt or decrypt File</source>
        <translation>Datei ver- oder entschlüsseln</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Import key from...</source>
        <translation>Schlüssel importieren aus...</translation>
    </message>
    <message>
        <source>Import key</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Special edit</source>
        <translation>Besondere Bearbeitung</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>Encrypt for:</source>
        <translation>Verschlüsseln für:</translation>
    </message>
    <message>
        <source>About </source>
        <translation>Über </translation>
    </message>
    <message>
        <source>&lt;center&gt;sealpad lets you encrypt and decrypt text messages and files, sign texts and check signatures, and keep the keys of the people you write to, without being an expert in cryptography. All the cryptography is done by GnuPG.&lt;br&gt;&lt;br&gt;sealpad is free software, published under the GNU General Public License, version 3 or later.&lt;br&gt;&lt;br&gt;&lt;b&gt;Developer:&lt;/b&gt;&lt;br&gt;The sealpad developers&lt;br&gt;&lt;br&gt;&lt;b&gt;Translation:&lt;/b&gt;&lt;br&gt;German (de): the sealpad developers&lt;br&gt;&lt;br&gt;Questions and suggestions are welcome on our &lt;a href=&quot;%1&quot;&gt;contact page&lt;/a&gt; and on our &lt;a href=&quot;%2&quot;&gt;mailing list&lt;/a&gt;.</source>
        <translation>&lt;center&gt;Mit sealpad verschlüsseln und entschlüsseln Sie Textnachrichten und Dateien, signieren Texte, prüfen Signaturen und verwalten die Schlüssel der Menschen, denen Sie schreiben, ohne Fachmann für Kryptografie sein zu müssen. Die gesamte Kryptografie erledigt GnuPG.&lt;br&gt;&lt;br&gt;sealpad ist freie Software, veröffentlicht unter der GNU General Public License, Version 3 oder später.&lt;br&gt;&lt;br&gt;&lt;b&gt;Entwickler:&lt;/b&gt;&lt;br&gt;Die sealpad-Entwickler&lt;br&gt;&lt;br&gt;&lt;b&gt;Übersetzung:&lt;/b&gt;&lt;br&gt;Deutsch (de): die sealpad-Entwickler&lt;br&gt;&lt;br&gt;Fragen und Anregungen sind willkommen auf unserer &lt;a href=&quot;%1&quot;&gt;Kontaktseite&lt;/a&gt; und auf unserer &lt;a href=&quot;%2&quot;&gt;Mailingliste&lt;/a&gt;.</translation>
    </message>
    <message>
        <source>&lt;br&gt;&lt;br&gt; Built with Qt </source>
        <translation>&lt;br&gt;&lt;br&gt; Erstellt mit Qt </translation>
    </message>
    <message>
        <source> and GPGME </source>
        <translation> und GPGME </translation>
    </message>
    <message>
        <source>help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Attached files:</source>
        <translation>Angehängte Dateien:</translation>
    </message>
    <message>
        <source>This message has more than %1 parts, so it was not split into its text and attachments: so many parts could use up the memory. It is shown as it was decrypted.</source>
        <translation>Diese Nachricht hat mehr als %1 Teile und wurde daher nicht in Text und Anhänge zerlegt: so viele Teile könnten den Speicher aufbrauchen. Sie wird so gezeigt, wie sie entschlüsselt wurde.</translation>
    </message>
    <message>
        <source>The parts of this message have more than %1 header lines, so it was not split into its text and attachments: so many header lines could use up the memory. It is shown as it was decrypted.</source>
        <translation>Die Teile dieser Nachricht haben mehr als %1 Kopfzeilen, daher wurde sie nicht in Text und Anhänge zerlegt: so viele Kopfzeilen könnten den Speicher aufbrauchen. Sie wird so gezeigt, wie sie entschlüsselt wurde.</translation>
    </message>
    <message>
        <source>Too many lines</source>
        <translation>Zu viele Zeilen</translation>
    </message>
    <message>
        <source>The decrypted text has %1 lines, too many lines to be shown here (at most %2); nothing was decrypted.
Decrypt the message as a file instead.</source>
        <translation>Der entschlüsselte Text hat %1 Zeilen, zu viele, um hier angezeigt zu werden (höchstens %2); es wurde nichts entschlüsselt.
Entschlüsseln Sie die Nachricht stattdessen als Datei.</translation>
    </message>
    <message>
        <source>Error decrypting:</source>
        <translation>Fehler beim Entschlüsseln:</translation>
    </message>
    <message>
        <source>This text holds no encrypted message.</source>
        <translation>Dieser Text enthält keine verschlüsselte Nachricht.</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>&amp;Drucken...</translation>
    </message>
    <message>
        <source>Remove double line breaks, e.g. in text pasted from a webmailer</source>
        <translation>Doppelte Zeilenumbrüche entfernen, z. B. in Text, der aus einem Webmailer eingefügt wurde</translation>
    </message>
    <message>
        <source>Open Key Management</source>
        <translation>Schlüsselverwaltung öffnen</translation>
    </message>
    <message>
        <source>&amp;File Encryption...</source>
        <translation>&amp;Dateiverschlüsselung...</translation>
    </message>
    <message>
        <source>Open &amp;Wizard...</source>
        <translation>&amp;Assistent öffnen...</translation>
    </message>
    <message>
        <source>&amp;Import Key From</source>
        <translation>Schlüssel &amp;importieren aus</translation>
    </message>
    <message>
        <source>There is one unencrypted file in the attachments folder.</source>
        <translation>Im Ordner für Anhänge liegt eine unverschlüsselte Datei.</translation>
    </message>
    <message>
        <source>There are %1 unencrypted files in the attachments folder.</source>
        <translation>Im Ordner für Anhänge liegen %1 unverschlüsselte Dateien.</translation>
    </message>
    <message>
        <source>Attachments opened from decrypted mail are written unencrypted to %1 and stay there until you delete them.</source>
        <translation>Anhänge aus entschlüsselten Mails werden unverschlüsselt nach %1 geschrieben und bleiben dort, bis Sie sie löschen.</translation>
    </message>
    <message>
        <source>Loading keys...</source>
        <translation>Schlüssel werden geladen...</translation>
    </message>
    <message>
        <source>Dropped Files</source>
        <translation>Abgelegte Dateien</translation>
    </message>
    <message>
        <source>Only the first %1 of the %2 dropped files are opened.</source>
        <translation>Nur die ersten %1 der %2 abgelegten Dateien werden geöffnet.</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
    <message>
        <source>Sign a file with a detached signature</source>
        <translation>Eine Datei mit abgetrennter Signatur signieren</translation>
    </message>
    <message>
        <source>Verify a file against its detached signature</source>
        <translation>Eine Datei mit ihrer abgetrennten Signatur prüfen</translation>
    </message>
    <message>
        <source>Append Selected Keys To Text</source>
        <translation>Ausgewählte Schlüssel an den Text anhängen</translation>
    </message>
    <message>
        <source>Append the selected keys to the text in the editor</source>
        <translation>Die ausgewählten Schlüssel an den Text im Editor anhängen</translation>
    </message>
    <message>
        <source>Copy Email Address of Selected Key</source>
        <translation>E-Mail-Adresse des ausgewählten Schlüssels kopieren</translation>
    </message>
    <message>
        <source>Copy the selected key&apos;s email address to the clipboard</source>
        <translation>Die E-Mail-Adresse des ausgewählten Schlüssels in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Show Details of Selected Key</source>
        <translation>Details des ausgewählten Schlüssels anzeigen</translation>
    </message>
    <message>
        <source>Show the details of the selected key</source>
        <translation>Die Details des ausgewählten Schlüssels anzeigen</translation>
    </message>
    <message>
        <source>Sign and encrypt the message in one step</source>
        <translation>Die Nachricht in einem Schritt signieren und verschlüsseln</translation>
    </message>
    <message>
        <source>Result not shown</source>
        <translation>Ergebnis nicht angezeigt</translation>
    </message>
    <message>
        <source>The tab was closed before the operation ended; its result is not shown.</source>
        <translation>Der Tab wurde geschlossen, bevor der Vorgang endete; sein Ergebnis wird nicht angezeigt.</translation>
    </message>
    <message>
        <source>Manage keys</source>
        <comment>tool bar</comment>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Encrypt &amp;File...</source>
        <translation>Datei verschl&amp;üsseln...</translation>
    </message>
    <message>
        <source>Decrypt F&amp;ile...</source>
        <translation>Datei en&amp;tschlüsseln...</translation>
    </message>
    <message>
        <source>Sign Fi&amp;le...</source>
        <translation>Datei sig&amp;nieren...</translation>
    </message>
    <message>
        <source>Ve&amp;rify File...</source>
        <translation>Datei prü&amp;fen...</translation>
    </message>
    <message>
        <source>S&amp;ettings...</source>
        <translation>Einstellu&amp;ngen...</translation>
    </message>
    <message>
        <source>Si&amp;gn &amp;&amp; Encrypt</source>
        <translation>Si&amp;gnieren &amp;&amp; Verschlüsseln</translation>
    </message>
    <message>
        <source>You&apos;ve dropped the key file %1.
sealpad will now try to import the keys in it.</source>
        <translation>Sie haben die Schlüsseldatei %1 hierher gezogen.
sealpad versucht jetzt, die Schlüssel darin zu importieren.</translation>
    </message>
    <message>
        <source>Encrypt with &amp;Passphrase...</source>
        <translation>&amp;Mit Passphrase verschlüsseln...</translation>
    </message>
    <message>
        <source>Encrypt the message with a passphrase instead of a key</source>
        <translation>Die Nachricht mit einer Passphrase statt mit einem Schlüssel verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypted with a passphrase.</source>
        <translation>Mit einer Passphrase verschlüsselt.</translation>
    </message>
    <message>
        <source>Encrypt F&amp;older...</source>
        <translation>&amp;Ordner verschlüsseln...</translation>
    </message>
    <message>
        <source>Encrypt a whole folder into one file</source>
        <translation>Einen ganzen Ordner in eine Datei verschlüsseln</translation>
    </message>
</context>
<context>
    <name>MimeContent</name>
    <message>
        <source>Subject:</source>
        <translation>Betreff:</translation>
    </message>
    <message>
        <source>From:</source>
        <translation>Von:</translation>
    </message>
    <message>
        <source>To:</source>
        <translation>An:</translation>
    </message>
    <message>
        <source>Cc:</source>
        <translation>Kopie:</translation>
    </message>
    <message>
        <source>Date:</source>
        <translation>Datum:</translation>
    </message>
</context>
<context>
    <name>MimeTab</name>
    <message>
        <source>Try to recognize quoted printable.</source>
        <translation>Versuchen, Quoted-Printable zu erkennen.</translation>
    </message>
    <message>
        <source>Decode quoted printable</source>
        <translation>Quoted-Printable dekodieren</translation>
    </message>
    <message>
        <source>Parse PGP/MIME</source>
        <translation>PGP/MIME auswerten</translation>
    </message>
    <message>
        <source>Try to split attachments from PGP/MIME encrypted messages.</source>
        <translation>Versuchen, Anhänge aus PGP/MIME-verschlüsselten Nachrichten abzutrennen.</translation>
    </message>
    <message>
        <source>Opening an attachment writes it unencrypted into the attachments folder, from where the application for its file type reads it. sealpad reminds you of the files there and offers to delete them when you quit; the application may keep copies of its own.</source>
        <translation>Zum Öffnen wird ein Anhang unverschlüsselt in den Ordner attachments geschrieben, aus dem das Programm für seinen Dateityp ihn liest. sealpad erinnert Sie an die Dateien dort und bietet beim Beenden an, sie zu löschen; das Programm kann eigene Kopien behalten.</translation>
    </message>
    <message>
        <source>Open attachments on a double-click without asking first.</source>
        <translation>Anhänge per Doppelklick ohne Nachfrage öffnen.</translation>
    </message>
    <message>
        <source>Open with external application</source>
        <translation>Mit externer Anwendung öffnen</translation>
    </message>
</context>
<context>
    <name>NetworkFailure</name>
    <message>
        <source>The keyserver answered %1.</source>
        <translation>Der Schlüsselserver antwortete %1.</translation>
    </message>
    <message>
        <source>The keyserver&apos;s host was not found.</source>
        <translation>Der Rechner des Schlüsselservers wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The keyserver refused the connection.</source>
        <translation>Der Schlüsselserver hat die Verbindung abgelehnt.</translation>
    </message>
    <message>
        <source>The keyserver closed the connection.</source>
        <translation>Der Schlüsselserver hat die Verbindung geschlossen.</translation>
    </message>
    <message>
        <source>The connection to the keyserver timed out.</source>
        <translation>Die Verbindung zum Schlüsselserver hat das Zeitlimit überschritten.</translation>
    </message>
    <message>
        <source>The secure connection failed; the keyserver&apos;s TLS certificate may have been rejected: %1</source>
        <translation>Die sichere Verbindung ist fehlgeschlagen; das TLS-Zertifikat des Schlüsselservers wurde möglicherweise abgelehnt: %1</translation>
    </message>
    <message>
        <source>The network is not reachable.</source>
        <translation>Das Netzwerk ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>Unknown network error %1.</source>
        <translation>Unbekannter Netzwerkfehler %1.</translation>
    </message>
    <message>
        <source>The server answered %1.</source>
        <translation>Der Server antwortete %1.</translation>
    </message>
    <message>
        <source>The server&apos;s host was not found.</source>
        <translation>Der Rechner des Servers wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The server refused the connection.</source>
        <translation>Der Server hat die Verbindung abgelehnt.</translation>
    </message>
    <message>
        <source>The server closed the connection.</source>
        <translation>Der Server hat die Verbindung geschlossen.</translation>
    </message>
    <message>
        <source>The connection to the server timed out.</source>
        <translation>Die Verbindung zum Server hat das Zeitlimit überschritten.</translation>
    </message>
    <message>
        <source>The secure connection failed; the server&apos;s TLS certificate may have been rejected: %1</source>
        <translation>Die sichere Verbindung ist fehlgeschlagen; das TLS-Zertifikat des Servers wurde möglicherweise abgelehnt: %1</translation>
    </message>
</context>
<context>
    <name>NewPassphraseDialog</name>
    <message>
        <source>Encrypt with Passphrase</source>
        <translation>Mit Passphrase verschlüsseln</translation>
    </message>
    <message>
        <source>&amp;Passphrase:</source>
        <translation>&amp;Passphrase:</translation>
    </message>
    <message>
        <source>&amp;Repeat passphrase:</source>
        <translation>Passphrase &amp;wiederholen:</translation>
    </message>
    <message>
        <source>Enter a passphrase.</source>
        <translation>Geben Sie eine Passphrase ein.</translation>
    </message>
    <message>
        <source>A passphrase cannot contain a line break.</source>
        <translation>Eine Passphrase kann keinen Zeilenumbruch enthalten.</translation>
    </message>
    <message>
        <source>The two entries differ: enter the same passphrase twice.</source>
        <translation>Die beiden Eingaben unterscheiden sich: Geben Sie zweimal dieselbe Passphrase ein.</translation>
    </message>
    <message>
        <source>Whoever knows this passphrase can decrypt the message, without a key. Tell it to the recipients another way than with the message, in person or on the phone.</source>
        <translation>Wer diese Passphrase kennt, kann die Nachricht entschlüsseln, auch ohne Schlüssel. Sagen Sie sie den Empfängern auf einem anderen Weg als mit der Nachricht, persönlich oder am Telefon.</translation>
    </message>
    <message>
        <source>Whoever knows this passphrase can decrypt the file, without a key. Tell it to the recipients another way than with the file, in person or on the phone.</source>
        <translation>Wer diese Passphrase kennt, kann die Datei entschlüsseln, auch ohne Schlüssel. Sagen Sie sie den Empfängern auf einem anderen Weg als mit der Datei, persönlich oder am Telefon.</translation>
    </message>
</context>
<context>
    <name>OutputTarget</name>
    <message>
        <source>It is a symbolic link of another user in a folder that everyone may write to; it is neither followed nor replaced</source>
        <translation>Es ist ein symbolischer Link eines anderen Benutzers in einem Ordner, in den jeder schreiben darf; er wird weder verfolgt noch ersetzt</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2.
Do you want to replace the link with the new file? What it points to stays as it is.</source>
        <translation>%1 ist ein symbolischer Link auf %2.
Wollen Sie den Link durch die neue Datei ersetzen? Worauf er zeigt, bleibt, wie es ist.</translation>
    </message>
    <message>
        <source>%1 already exists.
Do you want to replace it?</source>
        <translation>%1 existiert bereits.
Wollen Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
</context>
<context>
    <name>OwnKeyQuestion</name>
    <message>
        <source>Is this your own key?</source>
        <translation>Ist das Ihr eigener Schlüssel?</translation>
    </message>
    <message>
        <source>Is this your own key?

%1
%2

Answer Yes only for a key that you made yourself. It is then trusted ultimately, so that the keys you certify with it count as valid.</source>
        <translation>Ist das Ihr eigener Schlüssel?

%1
%2

Antworten Sie nur bei einem Schlüssel mit Ja, den Sie selbst erzeugt haben. Ihm wird dann uneingeschränkt vertraut, sodass die Schlüssel, die Sie damit beglaubigen, als gültig gelten.</translation>
    </message>
    <message>
        <source>Set Owner Trust</source>
        <translation>Besitzervertrauen festlegen</translation>
    </message>
    <message>
        <source>The owner trust of %1 was not changed.

%2</source>
        <translation>Das Besitzervertrauen von %1 wurde nicht geändert.

%2</translation>
    </message>
</context>
<context>
    <name>OwnerTrustDialog</name>
    <message>
        <source>Set Owner Trust</source>
        <translation>Besitzervertrauen festlegen</translation>
    </message>
    <message>
        <source>How far do you trust this key&apos;s owner to check other people&apos;s keys before certifying them?</source>
        <translation>Wie weit vertrauen Sie dem Besitzer dieses Schlüssels, die Schlüssel anderer zu prüfen, bevor er sie beglaubigt?</translation>
    </message>
    <message>
        <source>I do NOT trust</source>
        <translation>Ich vertraue NICHT</translation>
    </message>
    <message>
        <source>I trust marginally</source>
        <translation>Ich vertraue ein wenig</translation>
    </message>
    <message>
        <source>I trust fully</source>
        <translation>Ich vertraue vollständig</translation>
    </message>
    <message>
        <source>I trust ultimately</source>
        <translation>Ich vertraue uneingeschränkt</translation>
    </message>
    <message>
        <source>I don&apos;t know</source>
        <translation>Ich weiß es nicht</translation>
    </message>
</context>
<context>
    <name>PassphraseChangeDialog</name>
    <message>
        <source>Change Passphrase</source>
        <translation>Passphrase ändern</translation>
    </message>
    <message>
        <source>Old passphrase:</source>
        <translation>Alte Passphrase:</translation>
    </message>
    <message>
        <source>New passphrase:</source>
        <translation>Neue Passphrase:</translation>
    </message>
    <message>
        <source>Repeat new passphrase:</source>
        <translation>Neue Passphrase wiederholen:</translation>
    </message>
    <message>
        <source>Leave the old passphrase empty if the key has none.</source>
        <translation>Lassen Sie die alte Passphrase leer, wenn der Schlüssel keine hat.</translation>
    </message>
    <message>
        <source>  The new passphrase must not be empty.  </source>
        <translation>  Die neue Passphrase darf nicht leer sein.  </translation>
    </message>
    <message>
        <source>  The old passphrase cannot contain a line break.  </source>
        <translation>  Die alte Passphrase kann keinen Zeilenumbruch enthalten.  </translation>
    </message>
</context>
<context>
    <name>PassphraseDialog</name>
    <message>
        <source>Wrong password</source>
        <translation>Falsche Passphrase</translation>
    </message>
    <message>
        <source>Enter Password for</source>
        <translation>Passphrase eingeben für</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>Passphrase eingeben</translation>
    </message>
    <message>
        <source>Invalid password</source>
        <translation>Ungültige Passphrase</translation>
    </message>
    <message>
        <source>A password cannot contain a line break.</source>
        <translation>Eine Passphrase kann keinen Zeilenumbruch enthalten.</translation>
    </message>
    <message>
        <source>Wrong passphrase: it does not decrypt this message.</source>
        <translation>Falsche Passphrase: Sie entschlüsselt diese Nachricht nicht.</translation>
    </message>
    <message>
        <source>Check the spelling, Caps Lock and the keyboard layout, and enter it again.</source>
        <translation>Prüfen Sie die Schreibweise, die Feststelltaste und die Tastaturbelegung, und geben Sie sie erneut ein.</translation>
    </message>
    <message>
        <source>Enter the passphrase this message was encrypted with</source>
        <translation>Geben Sie die Passphrase ein, mit der diese Nachricht verschlüsselt wurde</translation>
    </message>
    <message>
        <source>Enter Passphrase</source>
        <translation>Passphrase eingeben</translation>
    </message>
</context>
<context>
    <name>PassphraseStrengthMeter</name>
    <message>
        <source>Password Strength</source>
        <translation>Stärke der Passphrase</translation>
    </message>
    <message>
        <source>Password: Strength
Weak -&gt; Strong</source>
        <translation>Passphrase: Stärke
Schwach -&gt; Stark</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>OpenPGP engine missing</source>
        <translation>OpenPGP-Programm fehlt</translation>
    </message>
    <message>
        <source>The OpenPGP engine was not found at %1.
sealpad cannot encrypt, decrypt, sign, verify or manage keys until GnuPG&apos;s gpg is placed there.</source>
        <translation>Das OpenPGP-Programm wurde unter %1 nicht gefunden.
sealpad kann weder verschlüsseln, entschlüsseln, signieren, prüfen noch Schlüssel verwalten, bis das gpg von GnuPG dort liegt.</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>GnuPG cannot read the keyring through the folder %1: the names of its agent&apos;s sockets there would be longer than %2 bytes. Move sealpad to a folder with a shorter path and try again.</source>
        <translation>GnuPG kann den Schlüsselbund nicht über den Ordner %1 lesen: Die Namen der Sockets seines Agenten wären dort länger als %2 Bytes. Verschieben Sie sealpad in einen Ordner mit einem kürzeren Pfad und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>sealpad is already running from %1; its window has been brought to the front.</source>
        <translation>sealpad läuft bereits aus %1; sein Fenster wurde in den Vordergrund geholt.</translation>
    </message>
    <message>
        <source>sealpad is already running</source>
        <translation>sealpad läuft bereits</translation>
    </message>
</context>
<context>
    <name>QuitDialog</name>
    <message>
        <source>Unsaved files</source>
        <translation>Ungespeicherte Dateien</translation>
    </message>
    <message>
        <source>&lt;h3&gt;%1 files contain unsaved information.&lt;br/&gt;Save the changes before closing?&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;%1 Dateien enthalten ungespeicherte Änderungen.&lt;br/&gt;Die Änderungen vor dem Schließen speichern?&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>Check the files you want to save:</source>
        <translation>Markieren Sie die Dateien, die Sie speichern möchten:</translation>
    </message>
    <message>
        <source>&lt;b&gt;Note:&lt;/b&gt; If you don&apos;t save these files, all changes are lost.&lt;br/&gt;</source>
        <translation>&lt;b&gt;Hinweis:&lt;/b&gt; Wenn Sie diese Dateien nicht speichern, gehen alle Änderungen verloren.&lt;br/&gt;</translation>
    </message>
</context>
<context>
    <name>RecipientGroupDialog</name>
    <message>
        <source>Change Group</source>
        <translation>Gruppe ändern</translation>
    </message>
    <message>
        <source>&amp;Name:</source>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>Members (the checked keys):</source>
        <translation>Mitglieder (die markierten Schlüssel):</translation>
    </message>
    <message numerus="yes">
        <source>Keep the %n member(s) not in your keyring</source>
        <translation>
            <numerusform>%n Mitglied behalten, das nicht in Ihrem Schlüsselbund ist</numerusform>
            <numerusform>%n Mitglieder behalten, die nicht in Ihrem Schlüsselbund sind</numerusform>
        </translation>
    </message>
    <message>
        <source>A group needs a name.</source>
        <translation>Eine Gruppe braucht einen Namen.</translation>
    </message>
    <message>
        <source>There is a group named %1 already.</source>
        <translation>Es gibt bereits eine Gruppe namens %1.</translation>
    </message>
    <message>
        <source>A group needs at least one key: check its members&apos; keys.</source>
        <translation>Eine Gruppe braucht mindestens einen Schlüssel: Markieren Sie die Schlüssel ihrer Mitglieder.</translation>
    </message>
    <message>
        <source>A group holds at most %1 keys.</source>
        <translation>Eine Gruppe umfasst höchstens %1 Schlüssel.</translation>
    </message>
</context>
<context>
    <name>RecipientGroups</name>
    <message>
        <source>not in your keyring</source>
        <translation>nicht in Ihrem Schlüsselbund</translation>
    </message>
    <message>
        <source>expired</source>
        <translation>abgelaufen</translation>
    </message>
    <message>
        <source>revoked</source>
        <translation>widerrufen</translation>
    </message>
    <message numerus="yes">
        <source>%n more</source>
        <comment>members of a group</comment>
        <translation>
            <numerusform>%n weiteres</numerusform>
            <numerusform>%n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key(s): %1</source>
        <translation>
            <numerusform>%n Schlüssel: %1</numerusform>
            <numerusform>%n Schlüssel: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is %2 and left out</source>
        <comment>a member of a group; %2: revoked, expired, not in your keyring</comment>
        <translation>%1 ist %2 und wird ausgelassen</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>a member left out and why</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Not encrypted for %1 of the group %2.</source>
        <translation>Nicht verschlüsselt für %1 aus der Gruppe %2.</translation>
    </message>
</context>
<context>
    <name>Recipients</name>
    <message>
        <source>%1 and %2</source>
        <comment>the last two items of a list</comment>
        <translation>%1 und %2</translation>
    </message>
    <message>
        <source>%1 (not certified)</source>
        <comment>a recipient&apos;s key</comment>
        <translation>%1 (nicht beglaubigt)</translation>
    </message>
    <message numerus="yes">
        <source>%n more key(s)</source>
        <translation>
            <numerusform>%n weiteren Schlüssel</numerusform>
            <numerusform>%n weitere Schlüssel</numerusform>
        </translation>
    </message>
    <message>
        <source>your own key</source>
        <translation>Ihren eigenen Schlüssel</translation>
    </message>
    <message>
        <source>Encrypted for %1.</source>
        <translation>Verschlüsselt für %1.</translation>
    </message>
    <message numerus="yes">
        <source>Also encrypted for %n key(s) hidden by the filter: %1.</source>
        <translation>
            <numerusform>Auch verschlüsselt für %n vom Filter ausgeblendeten Schlüssel: %1.</numerusform>
            <numerusform>Auch verschlüsselt für %n vom Filter ausgeblendete Schlüssel: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>Encrypt anyway?</source>
        <translation>Trotzdem verschlüsseln?</translation>
    </message>
    <message>
        <source>Hidden Recipients</source>
        <translation>Ausgeblendete Empfänger</translation>
    </message>
    <message>
        <source>&amp;Encrypt</source>
        <translation>&amp;Verschlüsseln</translation>
    </message>
</context>
<context>
    <name>RevokeKeyDialog</name>
    <message>
        <source>Revoke Key</source>
        <translation>Schlüssel widerrufen</translation>
    </message>
    <message>
        <source>Revoke your key %1? Others who import the revoked key can no longer encrypt for it, and your signatures made with it show that it is revoked. A revocation cannot be undone.</source>
        <translation>Ihren Schlüssel %1 widerrufen? Wer den widerrufenen Schlüssel importiert, kann nicht mehr für ihn verschlüsseln, und Ihre damit gemachten Signaturen zeigen, dass er widerrufen ist. Ein Widerruf lässt sich nicht rückgängig machen.</translation>
    </message>
    <message>
        <source>The key has been compromised</source>
        <translation>Der Schlüssel ist kompromittiert</translation>
    </message>
    <message>
        <source>The key is superseded by a new one</source>
        <translation>Der Schlüssel ist durch einen neuen ersetzt</translation>
    </message>
    <message>
        <source>The key is no longer used</source>
        <translation>Der Schlüssel wird nicht mehr benutzt</translation>
    </message>
    <message>
        <source>Reason:</source>
        <translation>Grund:</translation>
    </message>
    <message>
        <source>For example: the address of the new key</source>
        <translation>Zum Beispiel: wo der neue Schlüssel zu finden ist</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
</context>
<context>
    <name>RevokePartDialog</name>
    <message>
        <source>Revoke Subkey</source>
        <translation>Unterschlüssel widerrufen</translation>
    </message>
    <message>
        <source>Revoke User ID</source>
        <translation>Benutzer-ID widerrufen</translation>
    </message>
    <message>
        <source>Subkey:</source>
        <translation>Unterschlüssel:</translation>
    </message>
    <message>
        <source>User ID:</source>
        <translation>Benutzer-ID:</translation>
    </message>
    <message>
        <source>The subkey has been compromised</source>
        <translation>Der Unterschlüssel ist kompromittiert</translation>
    </message>
    <message>
        <source>The subkey is superseded by a new one</source>
        <translation>Der Unterschlüssel ist durch einen neuen ersetzt</translation>
    </message>
    <message>
        <source>The subkey is no longer used</source>
        <translation>Der Unterschlüssel wird nicht mehr benutzt</translation>
    </message>
    <message>
        <source>No reason given</source>
        <translation>Kein Grund angegeben</translation>
    </message>
    <message>
        <source>The user ID is no longer used</source>
        <translation>Die Benutzer-ID wird nicht mehr benutzt</translation>
    </message>
    <message>
        <source>Reason:</source>
        <translation>Grund:</translation>
    </message>
    <message>
        <source>For example: replaced by a new subkey</source>
        <translation>Zum Beispiel: durch einen neuen Unterschlüssel ersetzt</translation>
    </message>
    <message>
        <source>For example: the address that replaces it</source>
        <translation>Zum Beispiel: die Adresse, die sie ersetzt</translation>
    </message>
    <message>
        <source>Comment:</source>
        <translation>Kommentar:</translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>General</source>
        <translation>Allgemein</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Keyserver</source>
        <translation>Schlüsselserver</translation>
    </message>
    <message>
        <source>Advanced</source>
        <translation>Fortgeschritten</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>System Default</source>
        <translation>Systemvorgabe</translation>
    </message>
    <message>
        <source>PGP/MIME</source>
        <translation>PGP/MIME</translation>
    </message>
</context>
<context>
    <name>SubkeyCare</name>
    <message>
        <source>%1, subkey %2</source>
        <translation>%1, Unterschlüssel %2</translation>
    </message>
    <message>
        <source>Change Subkey Expiration Date</source>
        <translation>Ablaufdatum eines Unterschlüssels ändern</translation>
    </message>
    <message>
        <source>The expiration date of the subkey %1 of %2 was changed.</source>
        <translation>Das Ablaufdatum des Unterschlüssels %1 von %2 wurde geändert.</translation>
    </message>
    <message>
        <source>The expiration date of the subkey %1 was not changed.</source>
        <translation>Das Ablaufdatum des Unterschlüssels %1 wurde nicht geändert.</translation>
    </message>
    <message>
        <source>Revoke this subkey of your key %1?</source>
        <translation>Diesen Unterschlüssel Ihres Schlüssels %1 widerrufen?</translation>
    </message>
    <message>
        <source>Which subkey of your key %1 is to be revoked?</source>
        <translation>Welcher Unterschlüssel Ihres Schlüssels %1 soll widerrufen werden?</translation>
    </message>
    <message>
        <source>Others can no longer use it once you publish the key again, and signatures made with it show that it is revoked. A revocation cannot be undone.</source>
        <translation>Andere können ihn nicht mehr benutzen, sobald Sie den Schlüssel erneut veröffentlichen, und mit ihm erstellte Signaturen zeigen, dass er widerrufen ist. Ein Widerruf kann nicht rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>The subkey %1 of %2 was revoked.</source>
        <translation>Der Unterschlüssel %1 von %2 wurde widerrufen.</translation>
    </message>
    <message>
        <source>Revoke Subkey</source>
        <translation>Unterschlüssel widerrufen</translation>
    </message>
    <message>
        <source>The subkey %1 was not revoked.</source>
        <translation>Der Unterschlüssel %1 wurde nicht widerrufen.</translation>
    </message>
</context>
<context>
    <name>SubkeyChoices</name>
    <message>
        <source>Sign</source>
        <translation>Signieren</translation>
    </message>
    <message>
        <source>Encrypt</source>
        <translation>Verschlüsseln</translation>
    </message>
    <message>
        <source>Authenticate</source>
        <translation>Authentisieren</translation>
    </message>
    <message>
        <source>RSA 2048 bits</source>
        <translation>RSA 2048 Bit</translation>
    </message>
    <message>
        <source>RSA 3072 bits</source>
        <translation>RSA 3072 Bit</translation>
    </message>
    <message>
        <source>RSA 4096 bits</source>
        <translation>RSA 4096 Bit</translation>
    </message>
    <message>
        <source>Curve25519 (cv25519)</source>
        <translation>Curve25519 (cv25519)</translation>
    </message>
    <message>
        <source>Curve25519 (ed25519)</source>
        <translation>Curve25519 (ed25519)</translation>
    </message>
</context>
<context>
    <name>TarListing</name>
    <message>
        <source>It is damaged or is no tar archive (at byte %L1).</source>
        <translation>Es ist beschädigt oder kein tar-Archiv (bei Byte %L1).</translation>
    </message>
    <message>
        <source>It holds a member without a name.</source>
        <translation>Es enthält einen Eintrag ohne Namen.</translation>
    </message>
    <message>
        <source>It holds a member whose name is longer than %L1 bytes.</source>
        <translation>Es enthält einen Eintrag, dessen Name länger als %L1 Byte ist.</translation>
    </message>
    <message>
        <source>It holds “%1”, whose name starts at the root of the file system: it would be written outside the folder.</source>
        <translation>Es enthält „%1“, dessen Name an der Wurzel des Dateisystems beginnt: Er würde außerhalb des Ordners geschrieben.</translation>
    </message>
    <message>
        <source>It holds “%1”, whose name leads out of the folder (“..”): it would be written outside the folder.</source>
        <translation>Es enthält „%1“, dessen Name aus dem Ordner hinausführt („..“): Er würde außerhalb des Ordners geschrieben.</translation>
    </message>
    <message>
        <source>It is cut short: its end is missing.</source>
        <translation>Es ist abgeschnitten: Sein Ende fehlt.</translation>
    </message>
    <message>
        <source>It holds an extended header larger than %L1 bytes.</source>
        <translation>Es enthält einen erweiterten Header, der größer als %L1 Byte ist.</translation>
    </message>
    <message>
        <source>It holds an extended header that is not unpacked (“%1”).</source>
        <translation>Es enthält einen erweiterten Header, der nicht ausgepackt wird („%1“).</translation>
    </message>
    <message>
        <source>It holds more than %L1 members.</source>
        <translation>Es enthält mehr als %L1 Einträge.</translation>
    </message>
    <message>
        <source>It holds “%1”, a link. An archive with links is not unpacked, since a link may point anywhere.</source>
        <translation>Es enthält „%1“, einen Link. Ein Archiv mit Links wird nicht ausgepackt, da ein Link überallhin zeigen kann.</translation>
    </message>
    <message>
        <source>It holds “%1”, a device.</source>
        <translation>Es enthält „%1“, ein Gerät.</translation>
    </message>
    <message>
        <source>It holds “%1”, a named pipe.</source>
        <translation>Es enthält „%1“, eine benannte Pipe.</translation>
    </message>
    <message>
        <source>It holds “%1”, a member of a kind that is not unpacked (type “%2”).</source>
        <translation>Es enthält „%1“, einen Eintrag einer Art, die nicht ausgepackt wird (Typ „%2“).</translation>
    </message>
    <message>
        <source>It holds data after its end (at byte %L1).</source>
        <translation>Es enthält Daten nach seinem Ende (bei Byte %L1).</translation>
    </message>
    <message>
        <source>It holds a member whose name holds a NUL byte.</source>
        <translation>Es enthält einen Eintrag, dessen Name ein NUL-Byte enthält.</translation>
    </message>
</context>
<context>
    <name>TextEdit</name>
    <message>
        <source>untitled</source>
        <translation>unbenannt</translation>
    </message>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Cannot read file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht gelesen werden:
%2.</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Datei öffnen</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Cannot write file %1:
%2.</source>
        <translation>Die Datei %1 kann nicht geschrieben werden:
%2.</translation>
    </message>
    <message>
        <source>Unsaved document</source>
        <translation>Ungespeichertes Dokument</translation>
    </message>
    <message>
        <source>&lt;h3&gt;The document &quot;%1&quot; has been modified.&lt;br/&gt;Do you want to save your changes?&lt;/h3&gt;</source>
        <translation>&lt;h3&gt;Das Dokument „%1“ wurde geändert.&lt;br/&gt;Wollen Sie Ihre Änderungen speichern?&lt;/h3&gt;</translation>
    </message>
    <message>
        <source>Save file</source>
        <translation>Datei speichern</translation>
    </message>
    <message>
        <source>&lt;b&gt;Note:&lt;/b&gt; If you don&apos;t save this file, all changes are lost.&lt;br/&gt;</source>
        <translation>&lt;b&gt;Hinweis:&lt;/b&gt; Wenn Sie diese Datei nicht speichern, gehen alle Änderungen verloren.&lt;br/&gt;</translation>
    </message>
</context>
<context>
    <name>VerifyDetailsDialog</name>
    <message>
        <source>Text was partially signed on
 %1 by:
</source>
        <translation>Der Text wurde teilweise signiert am
 %1 von:
</translation>
    </message>
    <message>
        <source>Text was completely signed on
 %1 by:
</source>
        <translation>Der Text wurde vollständig signiert am
 %1 von:
</translation>
    </message>
    <message>
        <source>Block %1 of %2: no signature could be verified</source>
        <translation>Block %1 von %2: keine Signatur konnte geprüft werden</translation>
    </message>
    <message>
        <source>Block %1 of %2: bad signature</source>
        <translation>Block %1 von %2: ungültige Signatur</translation>
    </message>
    <message>
        <source>Block %1 of %2, signed on
 %3 by:</source>
        <translation>Block %1 von %2, signiert am
 %3 von:</translation>
    </message>
    <message>
        <source>Signature Details</source>
        <translation>Signaturdetails</translation>
    </message>
    <message>
        <source>Error validating signature</source>
        <translation>Fehler beim Prüfen der Signatur</translation>
    </message>
</context>
<context>
    <name>VerifyKeyDetailBox</name>
    <message>
        <source>Import from keyserver</source>
        <translation>Vom Schlüsselserver importieren</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Fingerprint:</source>
        <translation>Fingerabdruck:</translation>
    </message>
    <message>
        <source>Status:</source>
        <translation>Status:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Error for key with id 0x</source>
        <translation>Fehler beim Schlüssel mit der ID 0x</translation>
    </message>
    <message>
        <source>Email:</source>
        <translation>E-Mail:</translation>
    </message>
    <message>
        <source>Key not present in key list</source>
        <translation>Schlüssel nicht in der Schlüsselliste</translation>
    </message>
    <message>
        <source>Validity:</source>
        <translation>Gültigkeit:</translation>
    </message>
    <message>
        <source>The signer&apos;s key is not in your keyring</source>
        <translation>Der Schlüssel des Unterzeichners ist nicht in Ihrem Schlüsselbund</translation>
    </message>
    <message>
        <source>Key ID:</source>
        <translation>Schlüssel-ID:</translation>
    </message>
</context>
<context>
    <name>VerifyNotification</name>
    <message>
        <source>Import missing key from Keyserver</source>
        <translation>Fehlenden Schlüssel vom Schlüsselserver importieren</translation>
    </message>
    <message>
        <source>Show detailed verify information</source>
        <translation>Ausführliche Prüfergebnisse anzeigen</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Error for key with fingerprint </source>
        <translation>Fehler beim Schlüssel mit dem Fingerabdruck </translation>
    </message>
    <message>
        <source>Error validating signature by: </source>
        <translation>Fehler beim Prüfen der Signatur von: </translation>
    </message>
    <message>
        <source>Text was completely signed by: </source>
        <translation>Der Text wurde vollständig signiert von: </translation>
    </message>
    <message>
        <source>Text was partially signed by: </source>
        <translation>Der Text wurde teilweise signiert von: </translation>
    </message>
    <message>
        <source>Only the first %1 of the %2 signed blocks were verified.</source>
        <translation>Nur die ersten %1 der %2 signierten Blöcke wurden geprüft.</translation>
    </message>
    <message>
        <source> (block %1 of %2, bad signature)</source>
        <translation> (Block %1 von %2, ungültige Signatur)</translation>
    </message>
    <message>
        <source> (block %1 of %2)</source>
        <translation> (Block %1 von %2)</translation>
    </message>
    <message>
        <source>No signature could be verified (block %1 of %2)</source>
        <translation>Keine Signatur konnte geprüft werden (Block %1 von %2)</translation>
    </message>
    <message>
        <source> (block %1 of %2, good signature)</source>
        <translation> (Block %1 von %2, gültige Signatur)</translation>
    </message>
    <message>
        <source>This text holds no signature.</source>
        <translation>Dieser Text enthält keine Signatur.</translation>
    </message>
    <message>
        <source>Decrypted text was signed by: </source>
        <translation>Der entschlüsselte Text wurde signiert von: </translation>
    </message>
    <message>
        <source>good</source>
        <translation>gut</translation>
    </message>
    <message>
        <source>partly</source>
        <translation>teilweise</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>bad</source>
        <translation>schlecht</translation>
    </message>
    <message>
        <source>your own key</source>
        <translation>Ihr eigener Schlüssel</translation>
    </message>
    <message>
        <source>fully valid</source>
        <translation>voll gültig</translation>
    </message>
    <message>
        <source>marginally valid</source>
        <translation>marginal gültig</translation>
    </message>
    <message>
        <source>not certified — compare the fingerprint</source>
        <translation>nicht beglaubigt — vergleichen Sie den Fingerabdruck</translation>
    </message>
    <message>
        <source>a key that is not in your keyring, fingerprint %1</source>
        <translation>einem Schlüssel, der nicht in Ihrem Schlüsselbund ist, Fingerabdruck %1</translation>
    </message>
    <message>
        <source>a key that is not in your keyring, key id %1</source>
        <translation>einem Schlüssel, der nicht in Ihrem Schlüsselbund ist, Schlüssel-ID %1</translation>
    </message>
    <message>
        <source>File was signed by: </source>
        <translation>Die Datei wurde signiert von: </translation>
    </message>
    <message>
        <source>Not signed: the header line &quot;%1&quot;</source>
        <translation>Nicht signiert: die Kopfzeile „%1“</translation>
    </message>
    <message numerus="yes">
        <source>Not signed: %n more header line(s)</source>
        <translation>
            <numerusform>Nicht signiert: %n weitere Kopfzeile</numerusform>
            <numerusform>Nicht signiert: %n weitere Kopfzeilen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>WebKeyLookup</name>
    <message>
        <source>This is not a mail address that can be looked up.</source>
        <translation>Dies ist keine E-Mail-Adresse, nach der gesucht werden kann.</translation>
    </message>
    <message>
        <source>The Web Key Directory&apos;s reply is larger than %1 MiB; it was stopped.</source>
        <translation>Die Antwort des Web Key Directory ist größer als %1 MiB; sie wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The Web Key Directory did not answer within %1 seconds; the request was stopped.</source>
        <translation>Das Web Key Directory hat nicht innerhalb von %1 Sekunden geantwortet; die Anfrage wurde abgebrochen.</translation>
    </message>
</context>
<context>
    <name>Wizard</name>
    <message>
        <source>First Start Wizard</source>
        <translation>Assistent für den ersten Start</translation>
    </message>
    <message>
        <source>Import Error</source>
        <translation>Importfehler</translation>
    </message>
    <message>
        <source>Couldn&apos;t locate any keyring file in %1</source>
        <translation>In %1 wurde keine Schlüsselbunddatei gefunden</translation>
    </message>
    <message>
        <source>Import error</source>
        <translation>Importfehler</translation>
    </message>
    <message>
        <source>Couldn&apos;t read the keyring in %1:
%2</source>
        <translation>Der Schlüsselbund in %1 konnte nicht gelesen werden:
%2</translation>
    </message>
    <message>
        <source>Couldn&apos;t open private keyring file: %1</source>
        <translation>Die private Schlüsselbunddatei konnte nicht geöffnet werden: %1</translation>
    </message>
    <message>
        <source>Couldn&apos;t open public keyring file: %1</source>
        <translation>Die öffentliche Schlüsselbunddatei konnte nicht geöffnet werden: %1</translation>
    </message>
</context>
</TS>
