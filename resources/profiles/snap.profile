# Snap Audience Match: telephone numbers as digits with the country code, without '+'.
title: Snap Audience Match
page: Snap Business Help Center: Customer List Audiences
algorithm: sha256
encoding: hex
email: trim lower
phone: e164-digits
column email: email
column phone: phone
