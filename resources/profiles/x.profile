# X list custom audiences: e-mail addresses trimmed and lower-cased. No rule for telephone
# numbers is given here: a phone column under this profile is refused rather than guessed.
title: X list custom audiences
page: X Business: Custom Audiences list formatting
algorithm: sha256
encoding: hex
email: trim lower
column email: email
