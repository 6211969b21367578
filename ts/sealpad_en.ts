<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AttachmentFolder</name>
    <message numerus="yes">
        <source>%n attachments lie unencrypted in the folder %1. Delete them before quitting?</source>
        <translation>
            <numerusform>%n attachment lies unencrypted in the folder %1. Delete it before quitting?</numerusform>
            <numerusform>%n attachments lie unencrypted in the folder %1. Delete them before quitting?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Crypto::GpgContext</name>
    <message numerus="yes">
        <source>Encrypted for %n more key(s) whose secret key is not in your keyring.</source>
        <translation>
            <numerusform>Encrypted for %n more key whose secret key is not in your keyring.</numerusform>
            <numerusform>Encrypted for %n more keys whose secret keys are not in your keyring.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyCertifyActions</name>
    <message numerus="yes">
        <source>and %n more key(s)</source>
        <translation>
            <numerusform>and %n more key</numerusform>
            <numerusform>and %n more keys</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The keyserver %1 accepted the %n key(s).</source>
        <translation>
            <numerusform>The keyserver %1 accepted the key.</numerusform>
            <numerusform>The keyserver %1 accepted the %n keys.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key(s) published</source>
        <translation>
            <numerusform>Key published</numerusform>
            <numerusform>%n keys published</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The keyserver %1 did not accept the %n key(s): %2</source>
        <translation>
            <numerusform>The keyserver %1 did not accept the key: %2</numerusform>
            <numerusform>The keyserver %1 did not accept the %n keys: %2</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyChanges</name>
    <message numerus="yes">
        <source>%1: %n new certification(s)</source>
        <translation>
            <numerusform>%1: %n new certification</numerusform>
            <numerusform>%1: %n new certifications</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyDetailsDialog</name>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyFileName</name>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <comment>file name of exported keys: the first key, then how many others the file holds</comment>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyMgmt</name>
    <message numerus="yes">
        <source>Group %1 made of %n key(s)</source>
        <translation>
            <numerusform>Group %1 made of %n key</numerusform>
            <numerusform>Group %1 made of %n keys</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Group %1 changed: %n key(s)</source>
        <translation>
            <numerusform>Group %1 changed: %n key</numerusform>
            <numerusform>Group %1 changed: %n keys</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyReports</name>
    <message numerus="yes">
        <source>%n public keys written to %1</source>
        <translation>
            <numerusform>%n public key written to %1</numerusform>
            <numerusform>%n public keys written to %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n keys deleted</source>
        <translation>
            <numerusform>%n key deleted</numerusform>
            <numerusform>%n keys deleted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n keys could not be deleted</source>
        <translation>
            <numerusform>%n key could not be deleted</numerusform>
            <numerusform>%n keys could not be deleted</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KeyServerImportDialog</name>
    <message numerus="yes">
        <source>Key imported. The keyserver also sent %n other key(s), not the key %1 asked for; they were left out:</source>
        <translation>
            <numerusform>Key imported. The keyserver also sent %n other key, not the key %1 asked for; it was left out:</numerusform>
            <numerusform>Key imported. The keyserver also sent %n other keys, not the key %1 asked for; they were left out:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The keyserver sent %n key(s), none of them the key %1 asked for; nothing was imported. Left out:</source>
        <translation>
            <numerusform>The keyserver sent %n key, not the key %1 asked for; nothing was imported. Left out:</numerusform>
            <numerusform>The keyserver sent %n keys, none of them the key %1 asked for; nothing was imported. Left out:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The Web Key Directory of %1 has %n key(s) for %2, listed first.</source>
        <translation>
            <numerusform>The Web Key Directory of %1 has %n key for %2, listed first.</numerusform>
            <numerusform>The Web Key Directory of %1 has %n keys for %2, listed first.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n other key(s) of its reply, without a valid user id of that address, were left out.</source>
        <translation>
            <numerusform>%n other key of its reply, without a valid user id of that address, was left out.</numerusform>
            <numerusform>%n other keys of its reply, without a valid user id of that address, were left out.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RecipientGroupDialog</name>
    <message numerus="yes">
        <source>Keep the %n member(s) not in your keyring</source>
        <translation>
            <numerusform>Keep the member not in your keyring</numerusform>
            <numerusform>Keep the %n members not in your keyring</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RecipientGroups</name>
    <message numerus="yes">
        <source>%n more</source>
        <comment>members of a group</comment>
        <translation>
            <numerusform>%n more</numerusform>
            <numerusform>%n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n key(s): %1</source>
        <translation>
            <numerusform>%n key: %1</numerusform>
            <numerusform>%n keys: %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Recipients</name>
    <message numerus="yes">
        <source>%n more key(s)</source>
        <translation>
            <numerusform>%n more key</numerusform>
            <numerusform>%n more keys</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Also encrypted for %n key(s) hidden by the filter: %1.</source>
        <translation>
            <numerusform>Also encrypted for %n key hidden by the filter: %1.</numerusform>
            <numerusform>Also encrypted for %n keys hidden by the filter: %1.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>VerifyNotification</name>
    <message numerus="yes">
        <source>Not signed: %n more header line(s)</source>
        <translation>
            <numerusform>Not signed: %n more header line</numerusform>
            <numerusform>Not signed: %n more header lines</numerusform>
        </translation>
    </message>
</context>
</TS>
