# Google Ads enhanced conversions: as Customer Match, and Gmail addresses without the dots
# before the '@'.
title: Google Ads enhanced conversions
page: Google Ads API: Normalize and hash user-provided data
page: Google Ads Help: About enhanced conversions
algorithm: sha256
encoding: hex
email: trim lower gmail-dots
phone: e164
name: trim lower no-spaces
column Email: email
column Phone: phone
column First Name: name
column Last Name: name
column email: email
column phone_number: phone
column first_name: name
column last_name: name
column Country: country
column Zip: kept
