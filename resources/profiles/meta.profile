# Meta custom audiences and the Conversions API: names keep their letters, accents too, and
# lose their punctuation; telephone numbers are digits with the country code, without '+'.
title: Meta customer list custom audiences
page: Meta for Developers: Customer Information Parameters
page: Meta Business Help Center: Prepare your customer list for a custom audience
algorithm: sha256
encoding: hex
email: trim lower
phone: e164-digits
name: trim lower no-punctuation
column email: email
column phone: phone
column fn: name
column ln: name
column First Name: name
column Last Name: name
