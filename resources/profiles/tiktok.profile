# TikTok customer file audiences: e-mail addresses without a '+' suffix; telephone numbers as
# digits with the country code, without '+'.
title: TikTok customer file audiences
page: TikTok Business Help Center: How to format a customer file
algorithm: sha256
encoding: hex
email: trim lower plus-suffix
phone: e164-digits
column email: email
column phone: phone
