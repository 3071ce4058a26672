# Unified ID 2.0: Gmail addresses without dots and without a '+' suffix before the '@'; the
# digest is the Base64 of the raw SHA-256 bytes.
title: Unified ID 2.0
page: UID2 documentation: Normalization and Encoding
algorithm: sha256
encoding: base64
email: trim lower gmail-dots gmail-plus-suffix
phone: e164
column email: email
column phone: phone
