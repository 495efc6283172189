//! Enum projection: the named projection enums and the `match` bodies of the projection methods.

use super::super::args::ProjReplace;
use super::super::marker::PinMarker;
use super::context::Context;
use super::copy::make_copy_impls;
use super::fields::{field_list, proj_own_body, surround, visit_fields, ProjectedFields};
use super::methods::{make_proj_impl, self_ptr, unpinned_self_mut, unpinned_self_ref};
use super::output::{lint_levels, proj_attrs, GenerateTokens};
use super::packed::ensure_not_packed;
use crate::syntax::{Delimiter, Error, Group, Result, TokenStream, Variant};

/// The projection variants and `match` arms of all variants, in declaration order.
#[derive(Default)]
struct VariantProjections {
    mut_variants: TokenStream,
    ref_variants: TokenStream,
    own_variants: TokenStream,
    mut_arms: TokenStream,
    ref_arms: TokenStream,
    own_arms: TokenStream,
}

/// Generates the projections of an enum with `variants` into `generate`.
pub(super) fn parse_enum<'a>(
    cx: &mut Context<'a>,
    brace: &Group,
    variants: &'a [Variant],
    generate: &mut GenerateTokens,
) -> Result<()> {
    if let ProjReplace::Enabled { span } = cx.project_replace {
        cx.rejected.push(Error::new(
            span,
            "`project_replace` argument requires a value when used on enums",
        ));
        // The default name stands in for the missing one, so that the calls of
        // `project_replace` report nothing more.
        let ident = cx.projection.own_name.clone();
        cx.project_replace = ProjReplace::EnabledNamed { span, ident };
    }
    ensure_not_packed(&cx.item, None)?;
    validate_enum(&PinMarker::new(&cx.krate), brace, variants)?;
    let VariantProjections {
        mut_variants,
        ref_variants,
        own_variants,
        mut_arms,
        ref_arms,
        own_arms,
    } = visit_variants(cx, variants)?;

    let (mut_attrs, ref_attrs, own_attrs) = proj_attrs(cx);
    let projection = &cx.projection;
    let vis = &projection.visibility;
    let proj_generics = &projection.generics;
    let proj_where = &projection.where_clause;
    let own_generics = &projection.own_generics;
    let own_where = &own_generics.where_clause;
    let mut_name = &projection.mut_name;
    let ref_name = &projection.ref_name;
    let own_name = &projection.own_name;

    // Each list goes into a template as one group, which takes it without copying its tokens.
    let braced = |list| surround(Delimiter::Brace, list);
    if cx.has_project {
        let variants = braced(mut_variants);
        generate.add_type(quote! {
            #mut_attrs #vis enum #mut_name #proj_generics #proj_where #variants
        });
    }
    if cx.has_project_ref {
        let variants = braced(ref_variants);
        generate.add_type(quote! {
            #ref_attrs #vis enum #ref_name #proj_generics #proj_where #variants
        });
        generate.add_impl(make_copy_impls(cx));
    }
    if cx.project_replace.ident().is_some() {
        let variants = braced(own_variants);
        generate.add_type(quote! {
            #own_attrs #vis enum #own_name #own_generics #own_where #variants
        });
    }

    let (mut_arms, ref_arms, own_arms) = (braced(mut_arms), braced(ref_arms), braced(own_arms));
    let (self_mut, self_ref) = (unpinned_self_mut(cx), unpinned_self_ref(cx));
    let mut_body = quote!(match #self_mut #mut_arms);
    let ref_body = quote!(match #self_ref #ref_arms);
    let self_ptr = self_ptr();
    let own_body = quote!(match &mut *#self_ptr #own_arms);
    let own_where = TokenStream::new();
    generate.add_impl(make_proj_impl(cx, mut_body, ref_body, own_body, own_where));
    Ok(())
}

/// Rejects an enum without variants or fields, and variants with a discriminant or a `#[pin]`.
fn validate_enum(marker: &PinMarker<'_>, brace: &Group, variants: &[Variant]) -> Result<()> {
    if variants.is_empty() {
        return Err(Error::new(
            brace.span(),
            "#[kelvane] attribute may not be used on enums without variants",
        ));
    }
    let mut has_field = false;
    for variant in variants {
        if let Some(discriminant) = &variant.discriminant {
            return Err(Error::new_spanned(
                discriminant,
                "#[kelvane] attribute may not be used on enums with discriminants",
            ));
        }
        if let Some(attr) = marker.find(&variant.attrs) {
            return Err(Error::new_spanned(
                attr,
                "#[pin] attribute may only be used on fields of structs or variants",
            ));
        }
        has_field |= !variant.fields.is_empty();
    }
    if !has_field {
        return Err(Error::new_spanned(
            &brace.stream(),
            "#[kelvane] attribute may not be used on enums with zero fields",
        ));
    }
    Ok(())
}

/// Visits the fields of every variant and collects its projection variants and arms.
fn visit_variants<'a>(cx: &mut Context<'a>, variants: &'a [Variant]) -> Result<VariantProjections> {
    let mut projections = VariantProjections::default();
    for variant in variants {
        let ident = &variant.ident;
        let ProjectedFields {
            pattern,
            pins,
            own_body,
            mut_fields,
            ref_fields,
            own_fields,
        } = match field_list(&variant.fields) {
            Some((fields, delim)) => visit_fields(cx, Some(variant), fields, delim)?,
            None => ProjectedFields {
                own_body: proj_own_body(cx, Some(ident), None, &[]),
                ..ProjectedFields::default()
            },
        };

        let own_body = surround(Delimiter::Brace, own_body);
        let projection = &cx.projection;
        let mut_name = &projection.mut_name;
        let ref_name = &projection.ref_name;
        // The variant's lint levels reach its projections.
        let lints = lint_levels(&variant.attrs);
        let head = quote!(#lints #ident);
        quote_extend!(projections.mut_variants => #head #mut_fields,);
        quote_extend!(projections.ref_variants => #head #ref_fields,);
        quote_extend!(projections.own_variants => #head #own_fields,);
        quote_extend!(projections.mut_arms => Self::#ident #pattern => { #pins #mut_name::#ident #pattern });
        quote_extend!(projections.ref_arms => Self::#ident #pattern => { #pins #ref_name::#ident #pattern });
        quote_extend!(projections.own_arms => Self::#ident #pattern => #own_body);
    }
    Ok(projections)
}
