#!/usr/bin/python3
"""Makes the signed executables of the update tests.

Usage: make_signed_files.py PROGRAM OUTPUT_FOLDER

With openssl it makes a test root, a code-signing certificate under it, a second one under
the same root and one under a root nobody trusts; with osslsigncode it signs PROGRAM. It
writes into OUTPUT_FOLDER:

  root.cer              the test root (DER), which the tests trust in their prefix only
  pin.txt               SHA-256 thumbprint of the signing certificate, 64 hex digits
  good.exe              signed by the pinned certificate
  unsigned.exe          the program as it is
  tampered.exe          good.exe with a byte of code changed
  damaged.exe           good.exe with a byte of the signature value changed
  untrusted-root.exe    signed under the root nobody trusts
  wrong-signer.exe      signed by the other certificate under the test root
  forged.exe            good.exe with a byte of code changed and the signed file digest
                        rewritten to match: the signature still verifies, but the signed
                        messageDigest no longer matches the signed content
  padded-size.exe       good.exe with 4 KB appended and the security directory grown over them
  padded-length.exe     the same with the WIN_CERTIFICATE length grown as well
  second-entry.exe      good.exe with a second WIN_CERTIFICATE appended under the directory
  older.exe             the program with its version resource rewritten to 1.99, signed by
                        the pinned certificate
  other-product.exe     the program with another ProductName in its version resource, signed
                        by the pinned certificate
  tls-server.pem        a server certificate under the test root for localhost and 127.0.0.1,
                        followed by the root: the https front of the tests (tls_front.py)
  tls-server.key        its private key
"""

import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_root(work, name, subject):
    key, cert = os.path.join(work, name + ".key"), os.path.join(work, name + ".pem")
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "3650",
        "-keyout", key, "-out", cert, "-subj", subject,
        "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_signer(work, name, subject, root_key, root_cert):
    key, request, cert = (os.path.join(work, name + suffix) for suffix in (".key", ".csr", ".pem"))
    extensions = os.path.join(work, name + ".ext")
    with open(extensions, "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request, "-subj", subject)
    run("openssl", "x509", "-req", "-sha256", "-days", "3650", "-in", request, "-CA", root_cert, "-CAkey", root_key,
        "-set_serial", str(int.from_bytes(os.urandom(8), "big")), "-extfile", extensions, "-out", cert)
    chain = os.path.join(work, name + "-chain.pem")
    with open(chain, "w") as f:
        f.write(open(cert).read() + open(root_cert).read())
    return key, cert, chain


def make_tls_server(folder, work, root_key, root_cert):
    """The https front's certificate. Wine matches a server's name against the DNS entries of
    subjectAltName only, so 127.0.0.1 stands there as a DNS name as well as an address."""
    key, request, cert = (os.path.join(work, "tls-server" + suffix) for suffix in (".key", ".csr", ".pem"))
    extensions = os.path.join(work, "tls-server.ext")
    with open(extensions, "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\nsubjectAltName=DNS:localhost,DNS:127.0.0.1,IP:127.0.0.1\n")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", request, "-subj", "/CN=localhost")
    run("openssl", "x509", "-req", "-sha256", "-days", "3650", "-in", request, "-CA", root_cert, "-CAkey", root_key,
        "-set_serial", str(int.from_bytes(os.urandom(8), "big")), "-extfile", extensions, "-out", cert)
    with open(os.path.join(folder, "tls-server.pem"), "w") as f:
        f.write(open(cert).read() + open(root_cert).read())
    shutil.copyfile(key, os.path.join(folder, "tls-server.key"))


def sign(source, target, key, chain):
    if os.path.exists(target):
        os.remove(target)
    run("osslsigncode", "sign", "-certs", chain, "-key", key, "-h", "sha256", "-in", source, "-out", target)


def der_of(pem):
    return subprocess.run(["openssl", "x509", "-in", pem, "-outform", "DER"], check=True, capture_output=True).stdout


class Pe:
    """The offsets of a PE file that signing and hashing need."""

    def __init__(self, data):
        self.data = data
        header = struct.unpack_from("<I", data, 0x3C)[0]
        optional = header + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        self.checksum = optional + 64
        directories = optional + (96 if magic == 0x10B else 112)
        self.security_entry = directories + 4 * 8
        self.cert_offset, self.cert_size = struct.unpack_from("<II", data, self.security_entry)
        sections = optional + struct.unpack_from("<H", data, header + 20)[0]
        count = struct.unpack_from("<H", data, header + 6)[0]
        self.code = None
        for i in range(count):
            entry = sections + 40 * i
            name = data[entry:entry + 8].rstrip(b"\0")
            raw_size, raw_offset = struct.unpack_from("<II", data, entry + 16)
            if name == b".text":
                self.code = (raw_offset, raw_size)

    def authenticode_sha256(self):
        """The file's digest as osslsigncode signs it: everything before the certificate table
        but the checksum and the certificate table's directory entry."""
        d, end = self.data, self.cert_offset or len(self.data)
        return hashlib.sha256(d[:self.checksum] + d[self.checksum + 4:self.security_entry] +
                              d[self.security_entry + 8:end]).digest()

    def signature_blob(self):
        """Offset and bytes of the PKCS #7 signature in the certificate table (after the
        8-byte WIN_CERTIFICATE header), cut to its DER length."""
        start = self.cert_offset + 8
        blob = self.data[start:self.cert_offset + self.cert_size]
        assert blob[0] == 0x30 and blob[1] & 0x80, "the signature is no long DER sequence"
        count = blob[1] & 0x7F
        length = int.from_bytes(blob[2:2 + count], "big") + 2 + count
        return start, blob[:length]


def change_code_byte(data, pe):
    offset = pe.code[0] + pe.code[1] // 2
    data[offset] ^= 0x01


def grow_certificate_table(data, pe, extra, grow_length):
    grown = bytearray(data) + extra
    struct.pack_into("<I", grown, pe.security_entry + 4, pe.cert_size + len(extra))
    if grow_length:
        length = struct.unpack_from("<I", grown, pe.cert_offset)[0]
        struct.pack_into("<I", grown, pe.cert_offset, length + len(extra))
    return grown


def older_version(data):
    """The program with its version resource saying 1.99 (1.99.0.0) instead of 2.02."""
    older = bytearray(data)
    # The resources follow the code, which may hold the same number.
    fixed = older.rindex(struct.pack("<I", 0xFEEF04BD))
    for offset in (8, 16):  # file and product version, most significant part
        struct.pack_into("<II", older, fixed + offset, 1 << 16 | 99, 0)
    text, replacement = "2.02".encode("utf-16-le"), "1.99".encode("utf-16-le")
    assert older.count(text) == 2, "the version texts are not found"
    return bytes(older).replace(text, replacement)


def other_product(data):
    """The program with its ProductName saying another program's name, of the same length."""
    text, replacement = "Update Probe".encode("utf-16-le"), "Another Prog".encode("utf-16-le")
    assert data.count(text) == 1, "the product name is not found once"
    return data.replace(text, replacement)


def main(program, folder):
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        root_key, root_cert = make_root(work, "root", "/CN=Marlo Update Test Root")
        other_root_key, other_root_cert = make_root(work, "other-root", "/CN=Untrusted Test Root")
        key, cert, chain = make_signer(work, "signer", "/CN=Marlo Update Test Signer", root_key, root_cert)
        other_key, _, other_chain = make_signer(work, "other", "/CN=Other Test Signer", root_key, root_cert)
        stray_key, _, stray_chain = make_signer(work, "stray", "/CN=Stray Test Signer", other_root_key, other_root_cert)

        with open(os.path.join(folder, "root.cer"), "wb") as f:
            f.write(der_of(root_cert))
        with open(os.path.join(folder, "pin.txt"), "w") as f:
            f.write(hashlib.sha256(der_of(cert)).hexdigest().upper())

        make_tls_server(folder, work, root_key, root_cert)

        good = os.path.join(folder, "good.exe")
        sign(program, good, key, chain)
        shutil.copyfile(program, os.path.join(folder, "unsigned.exe"))
        sign(program, os.path.join(folder, "untrusted-root.exe"), stray_key, stray_chain)
        sign(program, os.path.join(folder, "wrong-signer.exe"), other_key, other_chain)

        signed = open(good, "rb").read()
        pe = Pe(signed)
        assert pe.cert_offset and pe.code, "the signed program has no certificate table or code"

        tampered = bytearray(signed)
        change_code_byte(tampered, pe)
        open(os.path.join(folder, "tampered.exe"), "wb").write(tampered)

        damaged = bytearray(signed)
        start, blob = pe.signature_blob()
        # Without unsigned attributes the signer's signature value ends the DER.
        damaged[start + len(blob) - 40] ^= 0xFF
        open(os.path.join(folder, "damaged.exe"), "wb").write(damaged)

        forged = bytearray(signed)
        change_code_byte(forged, pe)
        old_digest, new_digest = pe.authenticode_sha256(), Pe(bytes(forged)).authenticode_sha256()
        assert blob.count(old_digest) == 1, "the file digest is not found once in the signature"
        digest_at = start + blob.index(old_digest)
        forged[digest_at:digest_at + 32] = new_digest
        open(os.path.join(folder, "forged.exe"), "wb").write(forged)

        padding = bytes((i * 13 + 1) & 0xFF for i in range(4096))
        open(os.path.join(folder, "padded-size.exe"), "wb").write(grow_certificate_table(signed, pe, padding, False))
        open(os.path.join(folder, "padded-length.exe"), "wb").write(grow_certificate_table(signed, pe, padding, True))
        second = signed[pe.cert_offset:pe.cert_offset + pe.cert_size]
        open(os.path.join(folder, "second-entry.exe"), "wb").write(grow_certificate_table(signed, pe, second, False))

        older_source = os.path.join(work, "older-source.exe")
        open(older_source, "wb").write(older_version(open(program, "rb").read()))
        sign(older_source, os.path.join(folder, "older.exe"), key, chain)

        other_source = os.path.join(work, "other-source.exe")
        open(other_source, "wb").write(other_product(open(program, "rb").read()))
        sign(other_source, os.path.join(folder, "other-product.exe"), key, chain)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
